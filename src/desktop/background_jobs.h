#pragma once

#include <QObject>
#include <functional>
#include <thread>

namespace ferrybox {

// Runs one slow job at a time (a send cycle, an update check, a connection test) on a worker
// thread, so that the window, the tray menu and the reminder stay responsive meanwhile.
class BackgroundJobs : public QObject {
    Q_OBJECT
public:
    enum class Kind { None, SendCycle, UpdateCheck, ConnectionTest };
    // Runs on the worker; the function it returns runs on the GUI thread once the job is over.
    using Work = std::function<std::function<void()>()>;

    explicit BackgroundJobs(QObject* parent = nullptr);
    ~BackgroundJobs() override;

    // false, and nothing starts, while another job runs.
    bool start(Kind kind, Work work);
    Kind running() const { return m_running; }
    bool busy() const { return m_running != Kind::None; }

signals:
    // The kind that runs now; Kind::None once the worker is free again.
    void runningChanged(ferrybox::BackgroundJobs::Kind kind);
    // A job that ended with an unexpected error instead of its result.
    void failed(const QString& message);

private slots:
    void finish();

private:
    Kind m_running = Kind::None;
    std::thread m_worker;
    // Written by the worker just before it ends; read only after it has been joined.
    std::function<void()> m_followUp;
};

}  // namespace ferrybox
