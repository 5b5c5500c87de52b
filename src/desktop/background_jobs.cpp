#include "desktop/background_jobs.h"

#include <QMetaObject>
#include <QString>
#include <exception>

#include "desktop/run_guarded.h"

namespace ferrybox {

BackgroundJobs::BackgroundJobs(QObject* parent) : QObject(parent) {}

BackgroundJobs::~BackgroundJobs() {
    // The program ends only after a running cycle has returned.
    if (m_worker.joinable()) m_worker.join();
}

bool BackgroundJobs::start(Kind kind, Work work) {
    if (busy()) return false;
    if (m_worker.joinable()) m_worker.join();
    m_running = kind;
    emit runningChanged(kind);
    m_worker = std::thread([this, work = std::move(work)] {
        std::function<void()> done;
        try {
            done = work();
        } catch (const std::exception& error) {
            QString message = unexpectedErrorText(error);
            done = [this, message] { emit failed(message); };
        } catch (...) {
            done = [this] { emit failed(QString()); };
        }
        m_followUp = std::move(done);
        // Queued by name, so the GUI thread reads nothing of this thread's before the join.
        QMetaObject::invokeMethod(this, "finish", Qt::QueuedConnection);
    });
    return true;
}

void BackgroundJobs::finish() {
    if (m_worker.joinable()) m_worker.join();
    std::function<void()> done = std::move(m_followUp);
    m_followUp = nullptr;
    m_running = Kind::None;
    // The follow-up may start the next job at once (a check tick's send cycle); the worker is
    // reported free only when it stays free.
    if (done) done();
    if (!busy()) emit runningChanged(Kind::None);
}

}  // namespace ferrybox
