#include "app/core/init/startup_error_view.h"

#include "app/generated/l10n.h"
#include "common/utils/theme/text_styles.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

StartupErrorView::StartupErrorView(const QString& logFilePath, QWidget* parent)
    : QWidget(parent), _logFilePath(logFilePath) {
    setObjectName(QStringLiteral("startupError"));
    setAttribute(Qt::WA_StyledBackground);
    // The theme may not be there yet: the family of the application's texts, Chinese included.
    const QString family = TextStyles::fontFamily().isEmpty()
                               ? QString()
                               : QStringLiteral("* { font-family: \"%1\"; }").arg(TextStyles::fontFamily());
    setStyleSheet(family + QStringLiteral("#startupError { background: #F6F7F9; }"
                                 "QLabel#startupErrorTitle { color: #202020; font-size: 20px; font-weight: 700; }"
                                 "QLabel#startupErrorText { color: #5A5A5A; font-size: 14px; }"
                                 "QLabel#startupErrorPath { color: #061C00; font-size: 13px; background: #FFFFFF;"
                                 " border: 1px solid #D8D8D8; border-radius: 6px; padding: 8px 12px; }"
                                 "QPushButton { color: #FFFFFF; background: #1BD689; border: none; border-radius: 18px;"
                                 " font-size: 15px; padding: 0 32px; min-height: 36px; max-height: 36px; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 40, 40, 40);
    layout->setSpacing(14);
    layout->addStretch(2);

    auto* title = new QLabel(S::current()->startupFailedTitle(), this);
    title->setObjectName(QStringLiteral("startupErrorTitle"));
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);

    auto* text = new QLabel(message(), this);
    text->setObjectName(QStringLiteral("startupErrorText"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    layout->addWidget(text);

    auto* path = new QLabel(logFilePath, this);
    path->setObjectName(QStringLiteral("startupErrorPath"));
    path->setAlignment(Qt::AlignCenter);
    path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(path, 0, Qt::AlignHCenter);

    auto* quit = new QPushButton(S::current()->startupFailedQuit(), this);
    quit->setObjectName(QStringLiteral("startupErrorQuit"));
    quit->setCursor(Qt::PointingHandCursor);
    connect(quit, &QPushButton::clicked, this, [this] {
        if (QWidget* top = window()) {
            top->close();
        }
    });
    layout->addSpacing(10);
    layout->addWidget(quit, 0, Qt::AlignHCenter);
    layout->addStretch(3);
}

QString StartupErrorView::message() const {
    return S::current()->startupFailedMessage();
}
