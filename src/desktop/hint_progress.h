#pragma once

#include <QString>
#include <cstdint>

#include "transfer/progress_sink.h"

namespace ferrybox {

class TrayIcon;

// Shows how far a running send cycle has come in the tray hint. Called on the worker thread;
// every change is handed to the GUI thread.
class HintProgress final : public ProgressSink {
public:
    explicit HintProgress(TrayIcon* tray);

    void fileStarted(std::string_view channel, std::size_t index, std::size_t count,
                     const std::filesystem::path& file) override;
    void bytesSent(std::uint64_t sentSoFar, std::uint64_t total) override;

    // "Отправка FTP: файл 2 из 5 (F1.TXT)", with " 40%" once bytes are counted; for the
    // e-mail "Отправка письма: вложение 2 из 5 (Z1.TXT), отправлено 40% письма".
    static QString text(const QString& channel, std::size_t index, std::size_t count,
                        const QString& fileName, int percent);

private:
    void post(const QString& hint);

    // The tray outlives every cycle: the program waits for the worker before it goes.
    TrayIcon* m_tray;
    QString m_channel;
    QString m_fileName;
    std::size_t m_index = 0;
    std::size_t m_count = 0;
    int m_percent = -1;
};

}  // namespace ferrybox
