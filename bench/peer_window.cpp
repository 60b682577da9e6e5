// The program's main window written directly in Qt Widgets, with no form layer and no sound:
// the yardstick for the program's start-up, memory, idle cost and closing. It is the window a
// user sees of the program: its title, fixed client size and frame buttons, the faces of
// fonts-wine with bold drawn as the program draws it, the six string buttons, their labels and
// the repeat check box at the same places, the menu whose colour items recolour the window,
// and the About window, built hidden at start and shown by the menu.
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFontDatabase>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStyleOptionMenuItem>
#include <QStylePainter>
#include <QUrl>
#include <cmath>

namespace {

// The forms' "MS Sans Serif": fonts-wine's bitmap strike at the 8-point size (11 pixels) at
// 96 dpi, Tahoma at any other size. Neither face has a bold: it is each glyph struck twice, a
// pixel apart, every character a pixel wider, under a weight no face has so that Qt does not
// thicken it as well.
QFont FormFont(int pixelSize, bool bold) {
    static const bool registered = [] {
        const QDir dir(QStringLiteral("/usr/share/wine/fonts"));
        for (const char* file : {"ms_sans_serif.ttf", "tahoma.ttf"}) {
            QFontDatabase::addApplicationFont(dir.filePath(QString::fromLatin1(file)));
        }
        return true;
    }();
    (void)registered;
    const bool bitmap = pixelSize == 11 && qApp->devicePixelRatio() == 1.0;
    QFont font(QString::fromLatin1(bitmap ? "MS Sans Serif" : "Tahoma"));
    font.setPixelSize(pixelSize);
    if (bold) {
        font.setWeight(QFont::DemiBold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    }
    return font;
}

bool Overstruck(const QFont& font) {
    return font.weight() == QFont::DemiBold;
}

void DrawOverstruck(QPainter& painter, const QRect& area, int flags, const QString& text,
                    qreal devicePixelRatio) {
    const int steps = std::max(1, int(std::ceil(devicePixelRatio)));
    for (int k = 0; k <= steps; ++k) {
        painter.drawText(QRectF(area).translated(qreal(k) / steps, 0), flags, text);
    }
}

// A push button with its caption in that bold.
class BoldButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        const QString caption = option.text;
        option.text.clear();
        painter.drawControl(QStyle::CE_PushButton, option);
        const QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
        painter.setPen(palette().color(QPalette::ButtonText));
        DrawOverstruck(painter, area, Qt::AlignCenter | Qt::TextShowMnemonic, caption,
                       devicePixelRatioF());
    }
};

// A label sized to its text, in the overstruck bold where its font asks for it.
class Label : public QLabel {
public:
    Label(const QString& text, int x, int y, QWidget* parent, const QFont* font = nullptr)
        : QLabel(text, parent) {
        setTextFormat(Qt::PlainText);
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        if (font) {
            setFont(*font);
        }
        move(x, y);
        adjustSize();
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        if (!Overstruck(font())) {
            QLabel::paintEvent(e);
            return;
        }
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        DrawOverstruck(painter, contentsRect(), int(alignment()), text(), devicePixelRatioF());
    }
};

// A blue underlined label that opens its address when clicked or pressed with Enter or Space.
class LinkLabel : public Label {
public:
    LinkLabel(const QString& text, const QString& url, int x, int y, QWidget* parent)
        : Label(text, x, y, parent), url_(url) {
        QFont underlined = font();
        underlined.setUnderline(true);
        setFont(underlined);
        adjustSize();
        QPalette blue = palette();
        blue.setColor(QPalette::WindowText, Qt::blue);
        setPalette(blue);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) {
            QDesktopServices::openUrl(QUrl(url_));
        }
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) {
            QDesktopServices::openUrl(QUrl(url_));
        } else {
            QLabel::keyPressEvent(e);
        }
    }

private:
    QString url_;
};

// Classic menus: a colour item shows its mark while chosen and no empty box otherwise, and a
// menu leaves room for marks only while one shows.
class ClassicMenuStyle : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
            item && element == CE_MenuItem) {
            const QStyleOptionMenuItem shown = Classic(*item, widget);
            QProxyStyle::drawControl(element, &shown, painter, widget);
        } else {
            QProxyStyle::drawControl(element, option, painter, widget);
        }
    }
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        if (auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
            item && type == CT_MenuItem) {
            const QStyleOptionMenuItem shown = Classic(*item, widget);
            return QProxyStyle::sizeFromContents(type, &shown, size, widget);
        }
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }

private:
    static QStyleOptionMenuItem Classic(const QStyleOptionMenuItem& item, const QWidget* widget) {
        QStyleOptionMenuItem shown = item;
        if (!shown.checked) {
            shown.checkType = QStyleOptionMenuItem::NotCheckable;
        }
        shown.menuHasCheckableItems = false;
        if (auto* menu = qobject_cast<const QMenu*>(widget)) {
            for (const QAction* action : menu->actions()) {
                shown.menuHasCheckableItems = shown.menuHasCheckableItems || action->isChecked();
            }
        }
        return shown;
    }
};

QMenu* AddMenu(QMenuBar* bar, const QString& title) {
    auto* menu = new QMenu(title, bar);
    auto* style = new ClassicMenuStyle;
    style->setParent(menu);
    menu->setStyle(style);
    bar->addMenu(menu);
    return menu;
}

// A window of fixed size: its inside (below the menu bar) is the client area, of its own colour.
QWidget* FixClientSize(QMainWindow& window, int width, int height) {
    auto* client = new QWidget;
    client->setFixedSize(width, height);
    client->setAutoFillBackground(true);
    window.setCentralWidget(client);
    window.layout()->setSizeConstraint(QLayout::SetFixedSize);
    return client;
}

constexpr Qt::WindowFlags kFrame = Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

// The About window: usage notes and the maker's links in a group box, and a button that hides
// it again. Modal: the main window takes no input while it shows.
QDialog* BuildAbout(QWidget* owner, const QFont& font) {
    auto* about = new QDialog(owner, Qt::Dialog | kFrame);
    about->setWindowTitle(QStringLiteral("О программе"));
    about->setWindowModality(Qt::ApplicationModal);
    about->setFont(font);
    about->setFixedSize(353, 269);
    about->move(270, 134);
    auto* box = new QGroupBox(about);
    box->setGeometry(8, 0, 337, 265);
    struct Line {
        int x, y;
        const char* text;
    };
    const Line lines[] = {
        {8, 16, "ТОНЕЛЛА предназначен для точной подстройки Вашей "},
        {80, 32, "гитары на стандартный лад."},
        {24, 56, "Использование: нажимайте кнопки струн, которые Вам "},
        {24, 72, "необходимы. Предположительно Вам придется нажимать"},
        {32, 88, "кнопки по несколько раз; чтобы избавиться от этого,"},
        {48, 104, "поставьте птичку \"Играть ноту без остановки\"."},
        {16, 128, "Программа бесплатна и распространяется такой, как есть."},
        {24, 144, "Автор не несёт ответственности за её поведение."},
        {16, 200, TONELLA_MAKER_CREDIT},
        {24, 168, "Отзывы и пожелания направлять на "},
    };
    for (const Line& line : lines) {
        new Label(QString::fromUtf8(line.text), line.x, line.y, box);
    }
    const QString email = QStringLiteral(TONELLA_MAKER_EMAIL);
    const QString web = QStringLiteral(TONELLA_MAKER_WEB);
    new LinkLabel(email, QStringLiteral("mailto:") + email, 216, 168, box);
    new LinkLabel(web, web, 208, 200, box);
    auto* close = new QPushButton(QStringLiteral("Закрыть окно"), box);
    close->setGeometry(8, 232, 321, 25);
    // A plain button, not the dialog's default one that Enter presses from anywhere.
    close->setAutoDefault(false);
    QObject::connect(close, &QPushButton::clicked, about, &QDialog::hide);
    return about;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icon/tonella-32.png")));
    const QFont formFont = FormFont(11, false);

    QMainWindow window;
    window.setWindowFlags(Qt::Window | kFrame | Qt::WindowMinimizeButtonHint);
    window.setWindowTitle(QStringLiteral("Тонелла для гитары версия 1.0b"));
    window.setFont(formFont);
    QWidget* client = FixClientSize(window, 493, 142);
    // The client area in the colour of button faces, as the forms ask (clBtnFace).
    const QColor face = QGuiApplication::palette().color(QPalette::Button);
    auto recolour = [client](const QColor& colour) {
        QPalette palette = client->palette();
        palette.setColor(QPalette::Window, colour);
        client->setPalette(palette);
    };
    recolour(face);

    const QFont letterFont = FormFont(32, true);
    const QFont labelFont = FormFont(11, true);
    const char* letters[] = {"E", "B", "G", "D", "A", "E"};
    for (int i = 0; i < 6; ++i) {
        auto* button = new BoldButton(QString::fromLatin1(letters[i]), client);
        button->setFont(letterFont);
        button->setGeometry(8 + 80 * i, 16, 73, 73);
        auto* label = new Label(QStringLiteral("%1-я струна").arg(i + 1), 16 + 80 * i, 96, client,
                                &labelFont);
        label->setBuddy(button);
    }
    auto* repeat = new QCheckBox(QStringLiteral("Играть ноту без остановки"), client);
    repeat->setGeometry(320, 120, 169, 17);

    QDialog* about = BuildAbout(&window, formFont);

    auto* bar = new QMenuBar(&window);
    window.setMenuBar(bar);
    QMenu* program = AddMenu(bar, QStringLiteral("Программа"));
    program->addAction(QStringLiteral("О программе"), about, &QDialog::show);
    program->addAction(QStringLiteral("Выход"), &app, &QApplication::quit);
    QMenu* colours = AddMenu(bar, QStringLiteral("Цвет"));
    // Each colour item marks itself alone; the last gives the window its own colour back and
    // marks none.
    struct Choice {
        const char* name;
        QColor colour;
        bool marks;
    };
    const Choice choices[] = {{"Зеленый", QColor(0, 128, 0), true},
                              {"Оливковый", QColor(128, 128, 0), true},
                              {"Белый", QColor(Qt::white), true},
                              {"Не надо...", face, false}};
    for (const Choice& choice : choices) {
        QAction* chosen = colours->addAction(QString::fromUtf8(choice.name));
        chosen->setCheckable(true);
        QObject::connect(chosen, &QAction::triggered, [=] {
            recolour(choice.colour);
            for (QAction* action : colours->actions()) {
                action->setChecked(choice.marks && action == chosen);
            }
        });
    }

    // At its designed place once sized: a window moved before its size is settled has its
    // inside, not its frame, put there.
    window.adjustSize();
    window.move(238, 163);
    window.show();
    return QApplication::exec();
}
