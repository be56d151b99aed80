// The pages of a PDF document drawn for the board: on a thread of their own,
// while the window's loop goes on, so that a page that takes long to draw
// leaves the window painting, its thumbnails arriving and its close button
// heard.
#include "app/MainFrm.h"

#include "platform/Errors.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>

QImage TWBDMainFrm::PageRender(const std::shared_ptr<const TPdfPages> &pdf, int page, bool *drawn)
{
    std::atomic_bool stop{false};
    QImage image;
    QString error;
    bool done = false;
    const std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            image = pdf->Render(page, PdfPageSide, &stop, &done);
        } catch (const FileError &e) {
            error = e.message();
        } catch (const std::exception &e) {
            error = QString::fromLocal8Bit(e.what());
        }
    }));
    QEventLoop loop;
    connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    std::atomic_bool *const outer = std::exchange(m_pageStop, &stop);
    worker->start();
    // The teacher's clicks and keys wait, under the busy cursor, for the page:
    // they act on it once it is shown, as keys do while a folder is listed.
    if (!worker->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker->wait();
    m_pageStop = outer;
    if (m_closeAfterPage && !m_pageStop) {
        m_closeAfterPage = false;
        QTimer::singleShot(0, this, &QWidget::close);
    }
    if (!error.isEmpty())
        throw FileError(error);
    if (drawn)
        *drawn = done;
    return image;
}

bool TWBDMainFrm::StopPageRender(QCloseEvent *e)
{
    if (!m_pageStop)
        return false;
    // The page gives up at once; the window closes when it has.
    m_pageStop->store(true);
    m_closeAfterPage = true;
    e->ignore();
    return true;
}
