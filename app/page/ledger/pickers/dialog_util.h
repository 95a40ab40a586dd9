#pragma once

#include "common/utils/operation/operation_value.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// The optional arguments of the page form of the text editor.
struct SingleTextPageOptions {
    QString hintText = {};
    // Above 1: a field of exactly that many lines.
    std::optional<int> maxLines = std::nullopt;
    std::optional<int> minLength = std::nullopt;
};

// The application's way into the kit's one-line text editor. The caller's save operation gets the
// entered text and answers whether it was accepted; the editor stays open until it answers true,
// so the server call and its error message stay with the caller.
class DialogUtil {
public:
    using SaveText = std::function<QCoro::Task<bool>(QString text)>;

    // The editor pushed as a page: true once `onSave` accepted a text, none when left otherwise.
    static QCoro::Task<std::optional<bool>> singleTextEditorPage(int maxLength, SaveText onSave, QString title,
                                                                 std::optional<QString> oldValue,
                                                                 SingleTextPageOptions options = {});
    // The editor as a full-height bottom dialog, one line of 1 to 20 characters with the focus in
    // it: `submit` and the accepted text, none when closed otherwise.
    static QCoro::Task<std::optional<OperationValue<QString>>> singleTextEditorDialog(SaveText onSave, QString title,
                                                                                     std::optional<QString> oldValue);
};
