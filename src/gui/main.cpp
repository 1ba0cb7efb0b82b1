// zel-isp: the window program.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow w;
    w.setWindowTitle("ZEL-ISP");
    w.resize(619, 522);
    w.show();
    return app.exec();
}
