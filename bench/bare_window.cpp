// A bare Qt window of the main window's size, as a yardstick for the program's start-up.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.menuBar()->addMenu(QStringLiteral("Menu"));
    window.setCentralWidget(new QWidget);
    window.centralWidget()->setFixedSize(493, 142);
    window.show();
    return QApplication::exec();
}
