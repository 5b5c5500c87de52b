#include "desktop/settings_file_watcher.h"

#include <QFileInfo>

#include "platform/path_text.h"

namespace ferrybox {
namespace {

// Long enough to take a save's temporary file and rename as one change.
constexpr int kSettleMs = 200;

}  // namespace

SettingsFileWatcher::SettingsFileWatcher(std::filesystem::path file, QObject* parent)
    : QObject(parent), m_file(QString::fromStdString(PathText::of(file))) {
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMs);
    connect(&m_settle, &QTimer::timeout, this, &SettingsFileWatcher::settle);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this,
            &SettingsFileWatcher::somethingMoved);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this,
            &SettingsFileWatcher::somethingMoved);
    m_watcher.addPath(QFileInfo(m_file).absolutePath());
    watchFile();
    m_seen = currentStamp();
}

SettingsFileWatcher::Stamp SettingsFileWatcher::currentStamp() const {
    QFileInfo info(m_file);
    if (!info.exists()) return Stamp{};
    return Stamp{info.lastModified(), info.size()};
}

void SettingsFileWatcher::somethingMoved() { m_settle.start(); }

void SettingsFileWatcher::settle() {
    // A file replaced by a rename is a new file: the old watch went with the old one.
    watchFile();
    Stamp now = currentStamp();
    if (now == m_seen) return;
    m_seen = now;
    // A deleted file is no save; the settings in memory stay as they are.
    if (now.size >= 0) emit changed();
}

void SettingsFileWatcher::watchFile() {
    if (QFileInfo::exists(m_file) && !m_watcher.files().contains(m_file)) m_watcher.addPath(m_file);
}

}  // namespace ferrybox
