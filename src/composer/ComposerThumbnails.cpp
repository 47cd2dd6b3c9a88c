/*
 * Loads scaled pictures one by one on a worker that uses copies of the paths and the message
 * handle, not the object's members.
 */
#include "composer/ComposerThumbnails.h"

#include "imagekit/ScaledLoad.h"
#include "platform/Messages.h"

#include <QVariant>

void ComposerThumbnails::Request(const QStringList &paths)
{
    if (paths.isEmpty()) {
        // An empty request has nothing to load but must still make the older request's results
        // outdated.
        m_workers.Supersede();
        return;
    }
    m_workers.Start([paths, target = m_target](uint64_t number, const std::function<bool()> &stillWanted) {
        for (const QString &path : paths) {
            if (!stillWanted())
                return;
            platform::Message made;
            made.id = msg::kComposerThumbnail;
            made.wparam = intptr_t(number);
            made.text = path;
            made.data = QVariant::fromValue(imagekit::LoadScaledPicture(path, kSide));
            if (!target.Post(made))
                return; // the composer is gone
        }
    });
}
