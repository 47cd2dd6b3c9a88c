#include "viewer/CQPicProperty.h"

CQPicProperty::CQPicProperty(QWidget *parent)
    : CTabManager(parent)
{
}

CQPicProperty::~CQPicProperty() = default;

void CQPicProperty::ShowPicture(const QString &path)
{
    Q_UNUSED(path);
}

void CQPicProperty::RotatePictureLeft() {}

void CQPicProperty::RotatePictureRight() {}

void CQPicProperty::ApplyOcrLanguage(const QString &languageKey)
{
    Q_UNUSED(languageKey);
}
