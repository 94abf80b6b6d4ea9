/*
 * Stands in for the user interface when file commands run under test: queue the replies, run a
 * command, then compare the recorded calls. Open and save dialogs draw from one shared queue, so
 * replies must be queued in the order the dialogs will appear, whichever kind they are.
 */
#pragma once

#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "files/file_commands.h"

// Answers dialogs from a script (cancel once it runs out) and records everything asked of it.
class ScriptedHost : public FileCommandHost {
public:
    DialogAnswer showOpenDialog(const DialogRequest& request) override
    {
        openRequests.push_back(request);
        return next();
    }
    DialogAnswer showSaveDialog(const DialogRequest& request) override
    {
        saveRequests.push_back(request);
        return next();
    }
    void showMessage(const QString& title, const QString& text) override { messages.emplace_back(title, text); }
    void redrawAfterOpen() override { ++redraws; }
    void setBusy(bool busy) override
    {
        // Recorded before the hook runs, so onBusy already finds the new state at the back of
        // busyChanges.
        busyChanges.push_back(busy);
        if (onBusy)
            onBusy(busy);
    }

    std::deque<DialogAnswer> answers;
    std::vector<DialogRequest> openRequests;
    std::vector<DialogRequest> saveRequests;
    std::vector<std::pair<QString, QString>> messages;
    int redraws = 0;
    std::vector<bool> busyChanges;
    std::function<void(bool busy)> onBusy;  // run at each change, to look at the files then

private:
    DialogAnswer next()
    {
        // Calling front() on an empty deque is undefined.
        if (answers.empty())
            return {};
        DialogAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

using Message = std::pair<QString, QString>;
using Messages = std::vector<Message>;

