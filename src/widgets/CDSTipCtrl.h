#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

// Tool tips of the tool bars: each registered tool shows its text when the pointer
// rests on it. The tip watches the tool's events itself; a tool that is destroyed is
// forgotten. UI thread.
class CDSTipCtrl : public QObject
{
    Q_OBJECT
public:
    explicit CDSTipCtrl(QObject *parent = nullptr);

    // Registers (or re-registers with a new text) a tool window. A null tool is ignored.
    void AddTool(QWidget *tool, const QString &text);
    // The text registered for the tool, empty when it has none.
    QString ToolText(const QWidget *tool) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QHash<const QObject *, QString> m_tools;
};
