#pragma once

#include "widgets/CQDiaglog.h"

#include <QStringList>

#include <functional>

// The options dialog: the save directory (chosen with the desktop's folder picker), the
// picture and recording folder names, the naming method of captures, the way pictures
// are opened, the text recognition language, the shutter key, set by pressing it (a
// foot pedal's key too), and whether web pages may use the camera (the local web
// service, its port, and the web sites the user always allows, which can be removed).
// It reads and writes no settings: the main window gives it the values, and takes them
// back when it was confirmed.
// Confirming (确定 or the window bar's close button) checks the values first; a folder
// name or a save directory that cannot be used is refused in the dialog, which stays
// open with everything as it was.
//
// Run modally by the main window, UI thread.
class COPtionDlg : public CQDiaglog
{
    Q_OBJECT
public:
    enum ControlId {
        kSaveDirLabelId = 1045,
        kSaveDirId = 1046,
        kBrowseId = 1000,
        kPictureLabelId = 1047,
        kPictureId = 1048,
        kRecordLabelId = 1049,
        kRecordId = 1050,
        kNamingLabelId = 1052,
        kOddId = 1051,
        kEvenId = 1053,
        kIntegerId = 1054,
        kDateId = 1055,
        kOpenLabelId = 1056,
        kSystemOpenId = 1057,
        kSorelOpenId = 1058,
        kLanguageLabelId = 1059,
        kLanguageId = 1060,
        kOkId = 1003,
        kCancelId = 1004,
        kRefusalId = 1070, // why a confirm was refused
        kShutterKeyLabelId = 1071,
        kShutterKeyId = 1072, // the key that takes a photograph (a foot pedal's key)
        kWebServiceId = 1080,
        kWebPortLabelId = 1081,
        kWebPortId = 1082,
        kOriginsLabelId = 1083,
        kOriginsId = 1084,
        kRemoveOriginId = 1085,
    };
    // The window bar's title, in the interface's language.
    static QString Title();

    explicit COPtionDlg(QWidget *parent = nullptr);
    ~COPtionDlg() override;

    // The values; set before the dialog is shown, read after it was confirmed.
    void SetSaveDirectory(const QString &path) { m_saveDirectory = path; }
    void SetPictureFolderName(const QString &name) { m_pictureFolderName = name; }
    void SetRecordFolderName(const QString &name) { m_recordFolderName = name; }
    void SetNamingMethod(int method) { m_namingMethod = method; }
    void SetOpenMethod(int method) { m_openMethod = method; }
    void SetLanguageIndex(int index) { m_languageIndex = index; }
    // The capture window's shutter key besides Space and Enter (a Qt::Key).
    void SetShutterKey(int key) { m_shutterKey = key; }
    // Whether text recognition is available: the language list is shown only then.
    void SetOcrAvailable(bool available) { m_ocrAvailable = available; }
    // Whether web pages may use the camera, through the service on this port.
    void SetWebService(bool on) { m_webService = on; }
    void SetWebPort(int port) { m_webPort = port; }
    // The web sites the user always allows; those removed in the dialog come back from
    // RemovedOrigins once it was confirmed.
    void SetAllowedOrigins(const QStringList &origins) { m_origins = origins; }

    QString SaveDirectory() const { return m_saveDirectory; }
    QString PictureFolderName() const { return m_pictureFolderName; }
    QString RecordFolderName() const { return m_recordFolderName; }
    int NamingMethod() const { return m_namingMethod; }
    int OpenMethod() const { return m_openMethod; }
    int LanguageIndex() const { return m_languageIndex; }
    int ShutterKey() const;
    bool WebService() const { return m_webService; }
    int WebPort() const { return m_webPort; }
    QStringList RemovedOrigins() const { return m_removedOrigins; }

    // What 浏览 asks the user, given the current save directory: the desktop's folder
    // picker unless a test gives its own. An empty answer is a cancel.
    void SetFolderChooser(std::function<QString(const QString &current)> chooser)
    {
        m_chooseFolder = std::move(chooser);
    }

    void done(int result) override;

protected:
    void OnInitDialog() override;
    // Esc ends the wait of the shutter key button, if it waits.
    void OnEscape() override;
    void paintEvent(QPaintEvent *event) override;

private:
    void Browse();
    void ChooseNaming(int method);
    void ChooseOpen(int method);
    void Refuse(const QString &why);
    void RemoveSelectedOrigin();

    QString m_saveDirectory;
    QString m_pictureFolderName;
    QString m_recordFolderName;
    int m_namingMethod = 3;
    int m_openMethod = 0;
    int m_languageIndex = 0;
    int m_shutterKey;
    bool m_ocrAvailable = false;
    bool m_webService = false;
    int m_webPort = 17395;
    QStringList m_origins;
    QStringList m_removedOrigins;
    std::function<QString(const QString &)> m_chooseFolder;
};
