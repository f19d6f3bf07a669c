/*
 * Runs a replace's file writing on a std::jthread, while the calling thread waits on it. It first
 * sleeps in short steps for up to g_delayMs and returns without any box if the work has ended by
 * then. Otherwise it shows a window-modal progress box and spins a local event loop, in which a
 * 100 ms timer copies control.done into the box and quits once the work has ended. Stop only sets
 * control.stop; the loop still waits for the worker, and the jthread's destructor joins it, so the
 * function never returns while work is running.
 */
#include "dialogs/replaceprogress.h"

#include "common/languagekeys.h"
#include "common/languagetexts.h"
#include "replace/replacerun.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// This is how often the box is refreshed, and so also how late the end of the work can be noticed.
constexpr int kTickMs = 100;
int g_delayMs = 400;

} // namespace

void setReplaceProgressDelay(int ms)
{
    g_delayMs = ms;
}

void runReplaceWithProgress(QWidget *parent, const std::string &languageFile, size_t files,
                            vx::RunControl &control, const std::function<void()> &work)
{
    std::atomic<bool> ended{false};
    // The lambda takes its locals by reference, which holds only because the jthread joins before
    // they go out of scope.
    std::jthread thread([&] {
        work();
        ended = true;
        ended.notify_all();
    });
    // A short run ends before a box would show.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(g_delayMs);
    // The GUI thread is blocked during this wait, so the window does not paint for up to
    // g_delayMs. With a delay of 0, the wait is skipped.
    while (!ended && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (ended)
        return;

    const LanguageTexts texts = languageFile.empty()
                                    ? LanguageTexts(vx::replaceDialogKeys())
                                    : LanguageTexts::load(languageFile, vx::replaceDialogKeys());
    const QString form = QString::fromStdString(texts["Rprg00"]);
    QProgressDialog box(parent);
    box.setObjectName(QStringLiteral("ReplaceProgress"));
    box.setWindowTitle(QString::fromStdString(texts["Rcap00"]));
    box.setCancelButtonText(QString::fromStdString(texts["Rprg01"]));
    box.setWindowModality(Qt::WindowModal);
    // The box must neither hide nor reset when the value reaches the maximum; only the end of the
    // work closes it.
    box.setAutoClose(false);
    box.setAutoReset(false);
    // The delay has already been waited out above, so the box shows at once.
    box.setMinimumDuration(0);
    box.setRange(0, int(files));
    const auto show = [&] {
        const size_t done = control.done;
        box.setValue(int(done));
        box.setLabelText(form.arg(done).arg(files));
    };
    show();
    QEventLoop loop;
    QTimer tick;
    // After Stop, the label is no longer refreshed, and the loop keeps running until the worker
    // has finished its current file and returned.
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (ended)
            loop.quit();
        else if (!box.wasCanceled())
            show();
    });
    // Files being written are finished; those not begun are left as they are.
    QObject::connect(&box, &QProgressDialog::canceled, &loop, [&] { control.stop = true; });
    tick.start(kTickMs);
    // If the work ended between the check above and this one, the loop is skipped. If it ends just
    // after, the next tick quits the loop.
    if (!ended)
        loop.exec();
}
