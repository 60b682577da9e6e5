// The program's main window written directly in Qt Widgets, with no form layer and no sound:
// the yardstick for the program's start-up, memory, idle cost and closing. Same menus, six
// big bold string buttons, six bold labels and the repeat check box, at the main window's
// positions and sizes, so that the benchmark clicks it where it clicks the program.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

namespace {

QFont BoldFont(int pixelSize) {
    QFont font;
    font.setPixelSize(pixelSize);
    font.setBold(true);
    return font;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Peer window"));

    QMenu* program = window.menuBar()->addMenu(QStringLiteral("Программа"));
    program->addAction(QStringLiteral("О программе"));
    program->addAction(QStringLiteral("Выход"), &app, &QApplication::quit);
    QMenu* colour = window.menuBar()->addMenu(QStringLiteral("Цвет"));
    for (const char* name : {"Зеленый", "Оливковый", "Белый", "Не надо..."})
        colour->addAction(QString::fromUtf8(name));

    auto* client = new QWidget;
    client->setFixedSize(493, 142);
    client->setAutoFillBackground(true);
    window.setCentralWidget(client);

    const QFont letterFont = BoldFont(32);
    const QFont labelFont = BoldFont(11);
    const char* letters[] = {"E", "B", "G", "D", "A", "E"};
    for (int i = 0; i < 6; ++i) {
        auto* button = new QPushButton(QString::fromLatin1(letters[i]), client);
        button->setFont(letterFont);
        button->setGeometry(8 + 80 * i, 16, 73, 73);
        auto* label = new QLabel(QStringLiteral("%1-я струна").arg(i + 1), client);
        label->setFont(labelFont);
        label->setGeometry(16 + 80 * i, 96, 63, 13);
    }
    auto* repeat = new QCheckBox(QStringLiteral("Играть ноту без остановки"), client);
    repeat->setGeometry(320, 120, 169, 17);

    window.show();
    return QApplication::exec();
}
