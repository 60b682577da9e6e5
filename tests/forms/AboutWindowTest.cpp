// The About window: its layout and texts, how it holds the main window disabled, the ways
// of closing it, and the hand-off of its links to the desktop.
#include "MainWindowFixture.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <csignal>
#include <unistd.h>

using namespace vcl;

namespace {

// What one label of the About window must look like. A row with a text gives its width as an upper
// limit; where the text is the designed one, the width must also come within 3 pixels of it, so
// Label2 may measure 141 to 144.
struct LabelRow {
    const char* name;
    int left, top, width;
    const char* text;  // nullptr: a build setting
    bool designedText; // the text the designed width was measured on
};

// The designed widths are those of the original texts: the product's name in Label1, the two
// lines of Label7 and Label8 and the build settings are this program's own, and need only fit.
const LabelRow kLabels[] = {
    {"Label1", 8, 16, 310, "ТОНЕЛЛА предназначен для точной подстройки Вашей ", false},
    {"Label2", 80, 32, 144, "гитары на стандартный лад.", true},
    {"Label3", 24, 56, 289, "Использование: нажимайте кнопки струн, которые Вам ", true},
    {"Label4", 24, 72, 296, "необходимы. Предположительно Вам придется нажимать", true},
    {"Label5", 32, 88, 275, "кнопки по несколько раз; чтобы избавиться от этого,", true},
    {"Label6", 48, 104, 242, "поставьте птичку \"Играть ноту без остановки\".", true},
    {"Label7", 16, 128, 313, "Программа бесплатна и распространяется такой, как есть.", false},
    {"Label8", 24, 144, 300, "Автор не несёт ответственности за её поведение.", false},
    {"Label10", 24, 168, 189, "Отзывы и пожелания направлять на ", true},
    {"Label11", 216, 168, 99, nullptr, false},
    {"Label9", 16, 200, 179, nullptr, false},
    {"Label12", 208, 200, 112, nullptr, false},
};

} // namespace

// Starts a test with the main form shown and leaves the opening of About to the test, so that the
// state before it can be checked too.
class AboutWindow : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        ShowMainForm();
    }

    // Goes through the first entry of the first menu, as a user would, and waits until About is
    // active, because the key clicks that follow go to whatever has the focus. A failed assertion
    // here leaves only this helper, not the test that called it.
    void OpenAbout() {
        WindowOf(Form1)->menuBar()->actions()[0]->menu()->actions()[0]->trigger();
        ASSERT_TRUE(WaitActive(WindowOf(Form2)));
    }
    // Open means that the form's own property and the Qt widget behind it both say so.
    bool AboutOpen() { return Form2->Visible && WidgetOf(Form2)->isVisible(); }
    // Closing About must also enable the main window again, in the form's property as well as in
    // its widget.
    void ExpectClosed() {
        EXPECT_FALSE(AboutOpen());
        EXPECT_TRUE(Form1->Enabled);
        EXPECT_TRUE(WidgetOf(Form1)->isEnabled());
    }
    // Null when the component found under the name is not a label.
    TLabel* Label(const char* name) { return dynamic_cast<TLabel*>(Form2->FindComponent(name)); }
};

TEST_F(AboutWindow, IsCreatedHiddenWithItsLayoutAndTexts) {
    // Must come before the opening: the form already exists here, but is not shown.
    EXPECT_FALSE(AboutOpen());
    OpenAbout();
    vcl::qt::FormWindow* window = WindowOf(Form2);
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("О программе"));
    EXPECT_EQ(window->Client()->size(), QSize(353, 269));
    EXPECT_EQ(window->pos(), QPoint(270, 134));
    // Equal limits are how Qt keeps a window at a fixed size.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(window->menuBar()->actions().size(), 0);

    auto* group = qobject_cast<QGroupBox*>(WidgetOf(Form2->GroupBox1));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->geometry(), QRect(8, 0, 337, 265));
    EXPECT_TRUE(group->title().isEmpty());

    for (const LabelRow& row : kLabels) {
        // Names the row in a failure message, as the rows share the same source lines.
        SCOPED_TRACE(row.name);
        auto* w = qobject_cast<QLabel*>(WidgetOf(Label(row.name)));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->parentWidget(), group);
        EXPECT_EQ(w->pos(), QPoint(row.left, row.top));
        EXPECT_EQ(w->height(), 13);
        EXPECT_EQ(w->font().pixelSize(), 11);
        if (row.text) {
            EXPECT_EQ(w->text(), QString::fromUtf8(row.text));
            EXPECT_LE(w->width(), row.width) << "the text must fit its designed width";
            if (row.designedText) {
                EXPECT_NEAR(w->width(), row.width, 3) << "the text measures as designed";
            }
        } else {
            // The wording of these labels comes from the build; the next test compares it.
            EXPECT_FALSE(w->text().isEmpty());
        }
    }
    auto* button = qobject_cast<QPushButton*>(WidgetOf(Form2->Button1));
    EXPECT_EQ(button->geometry(), QRect(8, 232, 321, 25));
    EXPECT_EQ(button->text(), QString::fromUtf8("Закрыть окно"));
    EXPECT_TRUE(button->hasFocus());
}

// About stays closed here: captions, cursors and colours are in place once the form exists.
// Label10 is the counterexample, a plain label that keeps the arrow.
TEST_F(AboutWindow, LinksLookLikeLinksAndNameTheBuildSettings) {
    EXPECT_EQ(Form2->Label11->Caption(), "tuner@example.org");
    EXPECT_EQ(Form2->Label12->Caption(), "http://example.org");
    EXPECT_EQ(Form2->Label9->Caption(), "Автор: Example Author");
    for (TLabel* link : {Form2->Label11, Form2->Label12}) {
        QWidget* w = WidgetOf(link);
        EXPECT_EQ(w->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_TRUE(w->font().underline());
        EXPECT_EQ(w->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    }
    EXPECT_EQ(WidgetOf(Form2->Label10)->cursor().shape(), Qt::ArrowCursor);
}

// The events are handed straight to the main window's widgets, so it is their disabled state that
// has to turn them away, not About lying on top.
TEST_F(AboutWindow, MainWindowTakesNoInputWhileAboutIsOpen) {
    OpenAbout();
    EXPECT_FALSE(Form1->Enabled);
    QTest::mouseClick(WidgetOf(Form1->Button1), Qt::LeftButton);
    QTest::keyClick(WidgetOf(Form1->Button1), Qt::Key_Space);
    QTest::keyClick(WidgetOf(Form1->Button1), Qt::Key_Return);
    QTest::mouseClick(WidgetOf(Form1->CheckBox1), Qt::LeftButton);
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(Form1->CheckBox1->Checked);
    // Neither the mouse nor F10 opens or selects its menu.
    QMenuBar* bar = WindowOf(Form1)->menuBar();
    // Aimed at the middle of the first menu's title, where a click on an enabled bar would open
    // that menu.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(bar->actions()[0]).center());
    QTest::keyClick(WidgetOf(Form1->Button1), Qt::Key_F10);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(bar->activeAction(), nullptr);

    QTest::mouseClick(WidgetOf(Form2->Button1), Qt::LeftButton);
    ExpectClosed();
    // The same click as before now counts, which shows that the earlier ones were refused and had
    // not merely missed the button. The single recorded call also shows that none of them was
    // delivered late.
    QTest::mouseClick(WidgetOf(Form1->Button1), Qt::LeftButton);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "CLIP1");
}

TEST_F(AboutWindow, EveryWayOfClosingGivesTheMainWindowBack) {
    struct Way {
        const char* what;
        std::function<void()> close;
    };
    // Neither key entry moves the focus first, so both also depend on About opening with the focus
    // on its button.
    const Way ways[] = {
        {"button", [] { QTest::mouseClick(WidgetOf(Form2->Button1), Qt::LeftButton); }},
        {"close box", [] { WidgetOf(Form2)->close(); }},
        {"Enter at once", [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }},
        {"Space on the button",
         [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        // The ways run one after another in the same program, so each round also shows that About
        // can be opened again after the way before it.
        OpenAbout();
        ASSERT_TRUE(AboutOpen());
        way.close();
        ExpectClosed();
        // Closing About must end only About, not the program.
        EXPECT_FALSE(Application->Terminated());
    }
}

// The disabled main window keeps its look: drawn while About is open, it is the same picture
// as while another window is active (an inactive window shows no focus frame either way).
TEST_F(AboutWindow, TheDisabledMainWindowLooksAsItDid) {
    // Takes the activation away from the main window before the first picture, so that the main
    // window is inactive in both and only being disabled could make a difference.
    QWidget other;
    other.setGeometry(700, 500, 100, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(WaitActive(&other));
    const QImage before = WindowOf(Form1)->grab().toImage();
    OpenAbout();
    const QImage during = WindowOf(Form1)->grab().toImage();
    // The loop below reads both pictures at the same coordinates, so their sizes must agree first.
    ASSERT_EQ(before.size(), during.size());
    int differing = 0;
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x) {
            differing += before.pixel(x, y) != during.pixel(x, y);
        }
    }
    EXPECT_EQ(differing, 0) << "pixels of the main window changed while it is disabled";
}

// Focus goes back to the control that had it when About closes, for each control of the tab
// order, and the next Enter presses that control; About itself opens on its button each time.
TEST_F(AboutWindow, FocusComesBackToTheControlThatHadIt) {
    // Listed in tab order, which the loop relies on: k presses of Tab from Button1 must land on
    // entry k, so k = 2 gives Button3 and k = 6 the check box.
    const char* controls[] = {"Button1", "Button2", "Button3",  "Button4",
                              "Button5", "Button6", "CheckBox1"};
    for (int k = 0; k < 7; ++k) {
        SCOPED_TRACE(controls[k]);
        Form1->Button1->SetFocus();
        for (int i = 0; i < k; ++i) {
            QTest::keyClick(FocusWidget(), Qt::Key_Tab);
        }
        QWidget* had = WidgetOf(dynamic_cast<TControl*>(Form1->FindComponent(controls[k])));
        ASSERT_EQ(FocusWidget(), had);
        OpenAbout();
        EXPECT_EQ(FocusWidget(), WidgetOf(Form2->Button1));
        QTest::keyClick(FocusWidget(), Qt::Key_Return);
        ExpectClosed();
        ASSERT_TRUE(WaitActive(WindowOf(Form1)));
        EXPECT_EQ(FocusWidget(), had);
        // Drops what was recorded so far, so that the count below covers only the key press that
        // follows.
        calls.clear();
        QTest::keyClick(FocusWidget(), Qt::Key_Space);
        // Entries 0 to 5 are the string buttons, whose clips count from one: k = 2 must play
        // CLIP3. The last entry is the check box, which plays nothing and changes its tick
        // instead.
        if (k < 6) {
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].name, "CLIP" + std::to_string(k + 1));
        } else {
            EXPECT_TRUE(Form1->CheckBox1->Checked);
            // A second press takes the tick off again.
            QTest::keyClick(FocusWidget(), Qt::Key_Space);
        }
    }
}

// About is closed while a link has the focus, so a window that merely kept its last focus would
// open on that link.
TEST_F(AboutWindow, EachOpeningStartsOnTheButton) {
    OpenAbout();
    QTest::keyClick(FocusWidget(), Qt::Key_Tab);
    ASSERT_EQ(FocusWidget(), WidgetOf(Form2->Label11));
    WidgetOf(Form2)->close();
    ExpectClosed();
    OpenAbout();
    EXPECT_EQ(FocusWidget(), WidgetOf(Form2->Button1));
}

// Qt's own dialogs close on Escape by default; this window must stay open and keep the main window
// disabled.
TEST_F(AboutWindow, EscapeDoesNothing) {
    OpenAbout();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(AboutOpen());
    EXPECT_FALSE(Form1->Enabled);
}

TEST_F(AboutWindow, ReopensWhereItWasLeftWithTheSameContents) {
    OpenAbout();
    QWidget* window = WidgetOf(Form2);
    window->move(400, 300);
    QTest::mouseClick(WidgetOf(Form2->Button1), Qt::LeftButton);
    OpenAbout();
    // The same widget as before: closing hides the window rather than destroying it, which is how
    // its position can last.
    EXPECT_EQ(window, WidgetOf(Form2));
    EXPECT_EQ(window->pos(), QPoint(400, 300));
    EXPECT_EQ(Form2->Label2->Caption(), "гитары на стандартный лад.");
    // The button is the window's focus, which it holds whenever the window is active.
    EXPECT_EQ(window->focusWidget(), WidgetOf(Form2->Button1));
}

// QWidget's close works on a disabled widget too, so being disabled does not keep the main window
// from closing.
TEST_F(AboutWindow, ADesktopCloseOfTheMainWindowStillEndsTheProgram) {
    OpenAbout();
    WidgetOf(Form1)->close();
    EXPECT_TRUE(Application->Terminated());
}

TEST_F(AboutWindow, ARepeatingStringGoesOnWhileAboutIsOpen) {
    // The box must be ticked before the string is pressed, to have the note repeat.
    QTest::mouseClick(WidgetOf(Form1->CheckBox1), Qt::LeftButton);
    QTest::mouseClick(WidgetOf(Form1->Button4), Qt::LeftButton);
    OpenAbout();
    // Forgets the call made by the press itself, so that only repeats are counted.
    calls.clear();
    // The wait has to hold exactly one repeat: no call would mean that the repeating had stopped,
    // two that it ran too fast or twice over.
    QTest::qWait(1100);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "CLIP4");
    QTest::mouseClick(WidgetOf(Form2->Button1), Qt::LeftButton);
    // Counted afresh after closing, which must neither stop the repeating nor add a second one.
    calls.clear();
    QTest::qWait(1100);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "CLIP4");
}

// Link clicks hand their target to a stand-in opener placed first on PATH.
class AboutLinks : public AboutWindow {
protected:
    void SetUp() override {
        AboutWindow::SetUp();
        ASSERT_TRUE(bin.isValid());
        oldPath = qgetenv("PATH");
        record = bin.filePath("opened");
        QFile script(bin.filePath("xdg-open"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nenv -0 > \"" + record.toUtf8() +
                     ".env\"\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                     record.toUtf8() + ".tmp\"\nmv \"" + record.toUtf8() + ".tmp\" \"" +
                     record.toUtf8() + "\"\n");
        script.close();
        // Without the execute permission a search of PATH would pass the script over.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", bin.path().toUtf8() + ":" + oldPath);
        OpenAbout();
    }
    // The environment belongs to the whole process, so later tests would otherwise look in a
    // directory that is gone.
    void TearDown() override {
        qputenv("PATH", oldPath);
        AboutWindow::TearDown();
    }
    // The arguments the opener got, one per line; empty if it never ran.
    // Children of this process that have ended but were never reaped.
    static int Zombies() {
        // An ended child stays listed under /proc in state Z until its parent waits for it.
        int zombies = 0;
        for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
            QFile stat("/proc/" + pid + "/stat");
            // Passes over directories that are not processes, and processes that ended since the
            // listing.
            if (!stat.open(QIODevice::ReadOnly)) {
                continue;
            }
            // pid (comm) state ppid ...: the command name may hold spaces, so read after ')'.
            QList<QByteArray> fields = stat.readAll().split(')').last().split(' ');
            // From "812 (sh) Z 640 ..." the part after the parenthesis is " Z 640 ...", so field 0
            // is empty, field 1 the state and field 2 the parent.
            if (fields.size() > 2 && fields[1] == "Z" && fields[2].toLongLong() == getpid()) {
                ++zombies;
            }
        }
        return zombies;
    }

    // Looks for the record up to 200 times, 10 ms apart, so for about two seconds, with the event
    // loop running in between. A record left by an earlier click would be returned at once, so it
    // has to be removed before the next one.
    QString Opened() {
        for (int i = 0; i < 200 && !QFile::exists(record); ++i) {
            QTest::qWait(10);
        }
        QFile f(record);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Holds the script and its record, and deletes both when the test object goes away.
    QTemporaryDir bin;
    QByteArray oldPath;
    QString record;
};

TEST_F(AboutLinks, EmailLinkOpensAMailtoTarget) {
    QTest::mouseClick(WidgetOf(Form2->Label11), Qt::LeftButton);
    EXPECT_EQ(Opened(), "mailto:tuner@example.org\n");
    // The record appears just before the script ends. The pause lets it exit, since only an ended
    // child can show up as unreaped.
    QTest::qWait(200);
    EXPECT_EQ(Zombies(), 0) << "the opener was left unreaped";
}

// The script prints one line per argument, so this also shows that the opener got a single one.
TEST_F(AboutLinks, WebLinkOpensExactlyItsText) {
    QTest::mouseClick(WidgetOf(Form2->Label12), Qt::LeftButton);
    EXPECT_EQ(Opened(), "http://example.org\n");
}

// Tab reaches the links after the button, in the order they stand on screen; Enter and Space
// press them. A link shows a focus frame only while it has the focus.
TEST_F(AboutLinks, TheKeyboardReachesAndPressesBothLinks) {
    QWidget* email = WidgetOf(Form2->Label11);
    QWidget* web = WidgetOf(Form2->Label12);
    // Taken while the button has the focus, as the picture to hold the focused link against.
    const QImage plain = email->grab().toImage();
    QTest::keyClick(FocusWidget(), Qt::Key_Tab);
    ASSERT_EQ(FocusWidget(), email);
    EXPECT_NE(email->grab().toImage(), plain);
    QTest::keyClick(FocusWidget(), Qt::Key_Return);
    EXPECT_EQ(Opened(), "mailto:tuner@example.org\n");
    // Otherwise the next wait would find the mail link's record and return it at once.
    QFile::remove(record);
    QTest::keyClick(FocusWidget(), Qt::Key_Tab);
    ASSERT_EQ(FocusWidget(), web);
    EXPECT_EQ(email->grab().toImage(), plain);
    QTest::keyClick(FocusWidget(), Qt::Key_Space);
    EXPECT_EQ(Opened(), "http://example.org\n");
    // The web link is the last stop, so Tab wraps round to the button, and Shift+Tab goes back the
    // other way.
    QTest::keyClick(FocusWidget(), Qt::Key_Tab);
    EXPECT_EQ(FocusWidget(), WidgetOf(Form2->Button1));
    QTest::keyClick(FocusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(FocusWidget(), web);
    EXPECT_TRUE(AboutOpen());
}

TEST_F(AboutLinks, PlainTextIsNoLink) {
    QTest::mouseClick(WidgetOf(Form2->Label10), Qt::LeftButton);
    // That nothing was started can only be seen by waiting: an opener started by mistake gets this
    // long to leave its record.
    QTest::qWait(300);
    EXPECT_FALSE(QFile::exists(record));
}

TEST_F(AboutLinks, WithNothingToOpenTheTargetNothingIsShown) {
    QTemporaryDir empty;
    qputenv("PATH", empty.path().toUtf8());
    QTest::mouseClick(WidgetOf(Form2->Label12), Qt::LeftButton);
    QTest::qWait(100);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(AboutOpen());
}

// An opener that fails, or one that never ends, holds nothing up: the click returns at once,
// nothing is shown, and no child of this process is left for it to reap.
TEST_F(AboutLinks, AFailingOrHangingOpenerHoldsNothingUp) {
    // The last field chooses the checks: an opener that keeps running must not be a child of this
    // process, and the test has to kill it.
    struct Opener {
        const char* what;
        const char* body; // after the line that records the opener's pid
        bool staysRunning;
    };
    const Opener openers[] = {
        {"fails", "exit 3\n", false},
        {"hangs", "exec sleep 600\n", true},
    };
    for (const Opener& opener : openers) {
        SCOPED_TRACE(opener.what);
        // A file for each opener, so that the second round cannot take up the first one's pid.
        const QString pidFile = bin.filePath(QString("pid-") + opener.what);
        QFile script(bin.filePath("xdg-open"));
        // Overwrites the script from SetUp in place, which keeps its execute permission.
        ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The pid is renamed into place and so never read half written. The hanging body uses
        // exec, which keeps the process number, so the recorded pid is that of the sleep itself.
        script.write("#!/bin/sh\necho $$ > \"" + pidFile.toUtf8() + ".tmp\"\nmv \"" +
                     pidFile.toUtf8() + ".tmp\" \"" + pidFile.toUtf8() + "\"\n" + opener.body);
        script.close();

        QElapsedTimer click;
        click.start();
        QTest::mouseClick(WidgetOf(Form2->Label12), Qt::LeftButton);
        // The hanging opener sleeps for 600 seconds, so a click that waited for it would be far
        // beyond this limit.
        EXPECT_LT(click.elapsed(), 1000) << "the click waited for the opener";
        for (int i = 0; i < 500 && !QFile::exists(pidFile); ++i) {
            QTest::qWait(10);
        }
        QFile recorded(pidFile);
        ASSERT_TRUE(recorded.open(QIODevice::ReadOnly)) << "the opener never ran";
        const pid_t pid = recorded.readAll().trimmed().toInt();
        // Text that is not a number converts to 0, and kill with pid 0 would signal the test's own
        // process group.
        ASSERT_GT(pid, 0);
        // Gives the failing opener time to exit and be reaped before the children are counted.
        QTest::qWait(200);
        if (opener.staysRunning) {
            QFile stat(QString("/proc/%1/stat").arg(pid));
            ASSERT_TRUE(stat.open(QIODevice::ReadOnly)) << "the opener should still run";
            const QList<QByteArray> fields = stat.readAll().split(')').last().split(' ');
            // With another process as its parent, the opener will not be left for this one to
            // reap, however late it ends.
            EXPECT_NE(fields.value(2).toLongLong(), getpid()) << "the opener is our child";
            // Ends the sleep, which would otherwise outlive the test by minutes.
            kill(pid, SIGKILL);
        }
        EXPECT_EQ(Zombies(), 0) << "the opener was left unreaped";
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_TRUE(AboutOpen());
    }
}
