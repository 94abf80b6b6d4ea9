// The floor the side-by-side run measures against: a toolkit window with a menu and a label,
// the least a Widgets program of this shape costs.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("File"))->addAction(QStringLiteral("Quit"));
    window.setCentralWidget(new QLabel(QStringLiteral("A bare window")));
    window.setFixedSize(640, 480);
    window.show();
    return QApplication::exec();
}
