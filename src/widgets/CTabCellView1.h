#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

namespace platform {
class MessageTarget;
}

// A page of CTabManager1: a dialog page built from its own control table, with a
// caption for the strip's tab and a target it reports to. Subclasses build their
// controls in OnInitDialog and name their template in TemplateId. UI thread.
class CTabCellView1 : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kBaseTemplateId = 117;

    explicit CTabCellView1(QWidget *parent = nullptr);

    virtual int TemplateId() const { return kBaseTemplateId; }
    virtual void SetTarget(platform::MessageTarget *target) { m_target = target; }
    platform::MessageTarget *Target() const { return m_target; }

    QString Caption() const { return m_caption; }
    void SetCaption(const QString &caption);
    QRect TabRect() const { return m_tabRect; }
    void SetTabRect(const QRect &rect) { m_tabRect = rect; }

    // Makes the page a child of the strip, builds it once and shows it.
    bool CreatePage(QWidget *parent);

protected:
    // Builds the page's controls; runs once, when the page is created in its strip.
    virtual void OnInitDialog() {}

private:
    QString m_caption;
    platform::MessageTarget *m_target = nullptr;
    QRect m_tabRect{0, 0, 0, 0};
    bool m_created = false;
};
