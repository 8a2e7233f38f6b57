#pragma once

// Keeps a splitter from laying itself and everything around it out again
// when the sizes its widgets ask for have not changed. Bringing another page
// of a tab widget to the front asks every layout up to the window's to be
// done again, and the window's own tab widget then draws itself and all it
// holds: at each step through the measurement list that changed the channel
// page in front, the whole window was drawn.

#include <QObject>
#include <QSize>
#include <vector>

class QSplitter;

namespace zemvalkorta {

class SteadySplitter : public QObject {
public:
    // Watches splitter, which owns the filter.
    explicit SteadySplitter(QSplitter* splitter);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Asked {
        QSize Minimum, MinimumHint, Maximum, Hint;
        bool Hidden = false;
        friend bool operator==(const Asked&, const Asked&) = default;
    };
    std::vector<Asked> AskedNow() const;

    QSplitter* splitter_;
    std::vector<Asked> laidOutFor_;
};

}  // namespace zemvalkorta
