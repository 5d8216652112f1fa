// The yardstick of the start-up benchmark: the least a Qt program does to show a window, an empty
// widget of the main window's size with a title.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("minimal"));
    window.resize(800, 600);
    window.show();
    return QApplication::exec();
}
