#pragma once

#include "base/Errors.h"
#include "editor/Clipboard.h"

#include <QMap>

// The system clipboard of one process, as the port sees it. Refuse makes
// Put lose the bytes (another program grabbed the clipboard meanwhile).
class TFakeClipboard : public IClipboardPort {
public:
    void Put(const QString& format, const QByteArray& bytes) override
    {
        ++Puts;
        if (Refuse)
            return;
        Data.clear();
        Data.insert(format, bytes);
    }
    QByteArray Get(const QString& format) override
    {
        if (!Data.contains(format))
            throw Exception(ClipboardGoneMessage());
        return Data.value(format);
    }
    QStringList Formats() const override { return Data.keys(); }

    QMap<QString, QByteArray> Data;
    bool Refuse = false;
    int Puts = 0;
};
