// The floor of the start-up benchmark (startup.py): the least a Qt Widgets program does to show
// one line of text. Its first painted frame is written as the application writes its own
// ("startup-trace frame - <steady clock in ns> <process CPU time in ns>").
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <ctime>

namespace {

class FirstPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !_done) {
            _done = true;
            QTimer::singleShot(0, this, [] {
                const auto now = std::chrono::steady_clock::now().time_since_epoch();
                timespec cpu{};
                clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
                std::fprintf(stderr, "startup-trace frame - %lld %lld\n",
                             static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()),
                             static_cast<long long>(cpu.tv_sec) * 1000000000LL + cpu.tv_nsec);
                std::fflush(stderr);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool _done = false;
};

}  // namespace

// With "--like-app": the application's window size and a line of Chinese text, so that the floor
// also pays for the window's back buffer and a CJK font; the bare floor otherwise.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool likeApp = QCoreApplication::arguments().contains(QStringLiteral("--like-app"));
    FirstPaint firstPaint;
    app.installEventFilter(&firstPaint);
    QLabel label(likeApp ? QStringLiteral("quillbook 记账本") : QStringLiteral("quillbook"));
    if (likeApp) {
        label.resize(1280, 720);
    } else {
        label.resize(400, 700);
    }
    label.show();
    return app.exec();
}
