#ifndef TRIALRUNTIMES_H
#define TRIALRUNTIMES_H

// Every fixed time of the "Trial Run" window, in milliseconds. Tests shorten them.
struct TrialRunTimes
{
    // How often the window looks whether the link is open before it saves the parameters.
    int linkCheckMs = 100;
    // Bound on the write-back when the window closes.
    int closeTimeoutMs = 4000;
    // From the last answer of the initial writes to the jog read.
    int jogReadDelayMs = 10;
    // The drive needs this long after its virtual inputs are restored before the next write.
    int inputRestoreGapMs = 50;
    // From a jog press to the position read it starts.
    int jogPollDelayMs = 10;
    // How long the position poll in flight may wait for its answer before the window says
    // that the position shown is not live (a capture that fills the line holds it).
    int positionWaitNoticeMs = 2000;
    // From an exception answer to the position poll to the next poll: a drive that refuses
    // it is asked again, but not at the pace of its answers.
    int positionRetryPauseMs = 500;
};

#endif // TRIALRUNTIMES_H
