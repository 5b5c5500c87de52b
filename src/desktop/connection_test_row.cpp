#include "desktop/connection_test_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "desktop/app_icons.h"
#include "desktop/page_widgets.h"

namespace ferrybox {
namespace {

const QString kTestCaption = QStringLiteral("&Проверить");
// The longest a silent server can hold a test: the mail test's limit, above the FTP test's.
const QString kTestWait = QStringLiteral("Ответа сервера можно ждать до 2 минут.");

}  // namespace

ConnectionTestRow::ConnectionTestRow(const char* testName, const char* cancelName,
                                     const char* waitName)
    : m_test(named(new QPushButton(kTestCaption), testName)),
      m_cancel(named(new QPushButton(QStringLiteral("Отмена")), cancelName)),
      m_wait(named(new QLabel(kTestWait), waitName)) {
    m_test->setIcon(AppIcons::image(AppIcons::Settings));
    m_cancel->hide();
    m_wait->setWordWrap(true);
    m_wait->hide();
}

QHBoxLayout* ConnectionTestRow::makeLayout() const {
    auto* row = new QHBoxLayout;
    row->addWidget(m_wait, 1);
    row->addStretch();
    row->addWidget(m_cancel);
    row->addWidget(m_test);
    return row;
}

void ConnectionTestRow::showRunning(bool running) {
    m_test->setText(running ? QStringLiteral("Проверка…") : kTestCaption);
    m_cancel->setVisible(running);
    m_wait->setVisible(running);
    // The test button greys out while any job runs; Cancel is the one control of the test.
    if (running) m_cancel->setFocus();
}

}  // namespace ferrybox
