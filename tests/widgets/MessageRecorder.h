#pragma once

#include "platform/MessageTarget.h"

#include <QWidget>

#include <vector>

// A parent window that keeps every message its children send or post to it.
class MessageRecorder : public QWidget, public platform::MessageTarget
{
public:
    explicit MessageRecorder(QWidget *parent = nullptr) : QWidget(parent) {}
    intptr_t OnMessage(const platform::Message &message) override
    {
        messages.push_back(message);
        return 0;
    }
    int Count(int id) const
    {
        int n = 0;
        for (const platform::Message &m : messages)
            n += m.id == id;
        return n;
    }
    std::vector<platform::Message> messages;
};
