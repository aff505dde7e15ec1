// Baseline for start-up and memory: the least Qt program of the same shape,
// two 333 x 258 windows with ten push buttons.
#include <QApplication>
#include <QPushButton>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget form2;
    form2.setWindowTitle(QStringLiteral("Form2"));
    form2.setFixedSize(333, 258);
    for (int i = 0; i < 3; ++i)
        (new QPushButton(QStringLiteral("Button"), &form2))->setGeometry(i * 100, 232, 60, 25);
    QWidget form1;
    form1.setWindowTitle(QStringLiteral("Form1"));
    form1.setFixedSize(333, 258);
    for (int i = 0; i < 7; ++i)
        (new QPushButton(QStringLiteral("Button"), &form1))->setGeometry(i * 47, 232, 45, 25);
    form2.show();
    form1.show();
    return app.exec();
}
