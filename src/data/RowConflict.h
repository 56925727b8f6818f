#pragma once

#include "Fb.h"

#include <functional>

namespace lactora {

// A write that found its row changed or deleted by another user since it was read. When it
// is thrown the dataset already shows what is stored now: the row read again, or dropped
// when it is gone.
class RowConflict : public fb::Error {
public:
    enum class Kind { Changed, Deleted };

    RowConflict(Kind kind, const QString &message, std::function<void()> writeOver = {})
        : fb::Error(message), kind_(kind), writeOver_(std::move(writeOver)) {}

    Kind kind() const { return kind_; }
    // For a changed row: the values the user had typed can still be written over the other
    // user's, as a change of the row as it is stored now.
    bool canWriteOver() const { return static_cast<bool>(writeOver_); }
    void writeOver() const {
        if (writeOver_)
            writeOver_();
    }

private:
    Kind kind_;
    std::function<void()> writeOver_;
};

} // namespace lactora
