#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class LinkText;
class QLabel;

// The consent dialog: a white box with corner radius 10, the title, the welcome line and the two
// paragraphs (scrolling when they do not fit) with the agreement title twice as an underlined bold
// blue link, a divider and the buttons "不同意" / "Disagree" and "同意" / "Agree".
class PrivacyDialog : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> onDisagree;
        std::function<void()> onAgree;
        std::function<void()> onLink;
    };

    static constexpr int kWidth = 300;

    PrivacyDialog(const QString& appTitle, Actions actions, QWidget* parent = nullptr);

    QLabel* titleLabel() const { return _title; }
    LinkText* body() const { return _body; }
    QWidget* disagreeButton() const { return _disagree; }
    QWidget* agreeButton() const { return _agree; }

    // The body as rich text: the link texts are anchors with the address "agreement".
    static QString bodyHtml(const QString& appTitle, const QColor& text, const QColor& link);

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The long body goes in once the dialog is asked its size or shown, that is once the page stack
    // has placed it: each re-styling on the way there would lay the whole text out again.
    void _fillBody() const;

    QString _bodyText;
    QLabel* _title;
    LinkText* _body;
    QWidget* _disagree;
    QWidget* _agree;
};
