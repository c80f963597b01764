// Every line the console has completed, in order, wipes or not. A line is
// complete once a later one has begun; the console shows each state for at
// least one 50 ms typing tick, so looking every 25 ms sees them all.
#pragma once

#include <QStringList>
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "display.h"
#include "forms.h"

class ConsoleWatch {
public:
    void Look()
    {
        if (!fDisplay) return;
        QStringList shown = fDisplay->VisibleText().split(u'\n');
        shown.removeLast(); // the line being typed
        std::vector<std::string> complete;
        for (const QString& line : shown) complete.push_back(line.toStdString());
        if (complete.size() < screen_.size() || !std::equal(screen_.begin(), screen_.end(), complete.begin())) {
            screen_.clear(); // wiped since
        }
        for (std::size_t i = screen_.size(); i < complete.size(); ++i) lines_.push_back(complete[i]);
        screen_ = complete;
    }
    const std::vector<std::string>& Lines() const { return lines_; }
    std::vector<std::string> LinesSince(std::size_t from) const
    {
        return {lines_.begin() + static_cast<std::ptrdiff_t>(std::min(from, lines_.size())), lines_.end()};
    }

private:
    std::vector<std::string> lines_;
    std::vector<std::string> screen_; // the completed lines shown at the last look
};
