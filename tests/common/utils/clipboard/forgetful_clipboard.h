#pragma once

#include "common/utils/clipboard/clipboard_util.h"

#include <QString>

#include <vector>

// A clipboard that takes the text and keeps nothing, as one owned by a process that went away.
class ForgetfulClipboard : public SystemClipboard {
public:
    void setText(const QString& text) override { given.push_back(text); }
    QString text() const override { return {}; }
    std::vector<QString> given;
};
