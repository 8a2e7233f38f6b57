#pragma once

// A termination request (SIGTERM, SIGINT, SIGHUP from a session manager or a
// script) is the operator closing the window: the save question comes when
// changes are pending. A second request while the first is still being
// handled ends the program at once; once the operator has kept the window
// open, the next request is a first one again. A request that comes while a
// dialog is open is handled when it closes; one that comes while a project
// is being opened stops the open first.

#include <QObject>
#include <functional>

namespace zemvalkorta {

class TMainForm;

class CloseRequests : public QObject {
public:
    // endAtOnce ends the program without saving; it is given the second request's signal.
    CloseRequests(TMainForm& form, std::function<void(int signal)> endAtOnce);

    void Request(int signal);

private:
    void CloseWhenFree();

    TMainForm& form_;
    std::function<void(int signal)> endAtOnce_;
    bool pending_ = false;
    bool waitingForDialog_ = false;
};

}  // namespace zemvalkorta
