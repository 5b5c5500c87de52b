/*
 * Turns the progress calls of a send cycle into hint texts for the tray. fileStarted remembers the
 * channel, file and position, and bytesSent adds the per cent to them, so a file must be announced
 * before its bytes count.
 */
#include "desktop/hint_progress.h"

#include "desktop/tray_icon.h"
#include "platform/path_text.h"

namespace ferrybox {

HintProgress::HintProgress(TrayIcon* tray) : m_tray(tray) {}

void HintProgress::fileStarted(std::string_view channel, std::size_t index, std::size_t count,
                               const std::filesystem::path& file) {
    m_channel = QString::fromUtf8(channel.data(), static_cast<qsizetype>(channel.size()));
    m_fileName = QString::fromStdString(PathText::of(file.filename()));
    m_index = index;
    m_count = count;
    // -1 means no bytes counted yet: the hint has no per cent, and even 0% counts as a change.
    m_percent = -1;
    post(text(m_channel, m_index, m_count, m_fileName, m_percent));
}

void HintProgress::bytesSent(std::uint64_t sentSoFar, std::uint64_t total) {
    // Guards the division, and skips bytes reported before a file is announced.
    if (total == 0 || m_count == 0) return;
    // Rounds down: 1999 of 2000 bytes give 99.
    int percent = static_cast<int>(sentSoFar * 100 / total);
    // Hints change only at whole percents, so a fast upload does not flood the GUI thread.
    if (percent == m_percent) return;
    m_percent = percent;
    post(text(m_channel, m_index, m_count, m_fileName, m_percent));
}

QString HintProgress::text(const QString& channel, std::size_t index, std::size_t count,
                           const QString& fileName, int percent) {
    // The e-mail is one message: its per cent counts the whole message, not the attachment.
    bool email = channel == QStringLiteral("Email");
    QString what = email ? QStringLiteral("Отправка письма: вложение")
                         : QStringLiteral("Отправка %1: файл").arg(channel);
    // The file name goes in last, so a %1 within it is not taken for a marker.
    QString hint = QStringLiteral("%1 %2 из %3 (%4)")
                       .arg(what)
                       .arg(static_cast<qulonglong>(index))
                       .arg(static_cast<qulonglong>(count))
                       .arg(fileName);
    if (percent < 0) return hint;
    if (email) return hint + QStringLiteral(", отправлено %1% письма").arg(percent);
    return hint + QStringLiteral(" %1%").arg(percent);
}

void HintProgress::post(const QString& hint) { m_tray->postHint(hint); }

}  // namespace ferrybox
