// A host built with nothing but pkg-config: c++ consumer.cpp $(pkg-config
// --cflags --libs numberled). It draws one display into the PNG it is given.
#include <QApplication>
#include <tarvelink/numberled.h>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    Tarvelink::NumberLED led;
    led.setMode(Tarvelink::NumberLED::NumberMode);
    led.setLedOnColor(0x0000FF);
    led.setValue(-8.5f);
    return argc == 2 && led.picture().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
