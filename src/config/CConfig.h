#pragma once

#include <QString>

// The one configuration record: the account, the tracks and the options,
// kept in config.xml in the data folder.
class CConfig
{
public:
    CConfig();

    // A track list, a user id and a password are all there.
    bool isComplete() const;

    const QString &track() const;
    const QString &ident() const;
    const QString &passwd() const;
    bool autoUpdateCheck() const;
    bool resolveTimeStamps() const;
    bool recordStreamsToDisk() const;

    void setTrack(const QString &track);
    void setIdent(const QString &ident);
    void setPasswd(const QString &passwd);
    void setAutoUpdateCheck(bool on);
    void setResolveTimeStamps(bool on);
    void setRecordStreamsToDisk(bool on);

    // Stored and read back, used nowhere else.
    bool alerts() const;
    void setAlerts(bool on);
    const QString &alertAddr() const;
    void setAlertAddr(const QString &addr);
    quint32 alertIntensityIndex() const;
    void setAlertIntensityIndex(quint32 index);

    // False, with the record unchanged, for a missing file or one that is no configuration.
    bool load(const QString &path);
    // Replaces the whole file, or, when it cannot be written, leaves it as it was and answers false.
    bool save(const QString &path) const;

private:
    bool parse(const QString &xml);
    // The value of the first name="..." in xml; "" when there is none or it is not closed.
    QString attribute(const QString &xml, const QString &name) const;

    QString m_track;
    QString m_ident;
    QString m_passwd;
    bool m_alerts = false;
    QString m_alertAddr;
    quint32 m_alertIntensityIndex = 2;
    bool m_autoUpdateCheck = true;
    bool m_resolveTimeStamps = false;
    bool m_recordStreamsToDisk = true;
};
