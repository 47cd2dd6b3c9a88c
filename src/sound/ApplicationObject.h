#pragma once

#include <QCoreApplication>
#include <QPointer>

// The one object of type T of the running application: made on first use, a child of the
// application object (deleted with it), and made again if it was deleted. Application
// thread.
template <class T> T *ApplicationObject()
{
    static QPointer<T> object;
    if (!object)
        object = new T(QCoreApplication::instance());
    return object;
}
