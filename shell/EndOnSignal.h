#pragma once

#include <QObject>

class QSocketNotifier;

namespace shell {

// SIGTERM and SIGHUP (the session or terminal ends) end Velmora as an
// operator would: every running job is cancelled as its close button does
// (the job ends at the end of the block being sent; a machine that holds the
// line is first asked to be stopped), and once no job is left the
// application ends. Another signal while a cancel waits for a machine that
// holds the line ends that wait.
//
// BlockSignals must run in main before any thread starts (worker threads
// inherit the mask, so the signals reach only this object's descriptor);
// the object is made on the user-interface thread once the application exists.
class EndOnSignal : public QObject {
    Q_OBJECT
public:
    static void BlockSignals();

    EndOnSignal();
    ~EndOnSignal() override;

private:
    void OnSignal();
    void EndOnceIdle();

    int descriptor_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace shell
