// The stroke-order check and Show Order from the window's side: the
// references read from the data file installed with the program the first
// time they are needed, told once when they cannot be, and handed to the
// board as the setting says.
#include "app/MainFrm.h"

#include "settings/Settings.h"
#include "strokecheck/StrokeCheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString TWBDMainFrm::DefaultStrokeDataPath()
{
    // Where the package puts it, beside the program's other shared data;
    // a program run from its build finds the one the build made.
    QString installed
        = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/" TW_STROKE_DATA_FROM_PROGRAM));
#ifdef TW_STROKE_DATA_BUILD_PATH
    if (!QFileInfo::exists(installed) && QFileInfo::exists(QStringLiteral(TW_STROKE_DATA_BUILD_PATH)))
        return QStringLiteral(TW_STROKE_DATA_BUILD_PATH);
#endif
    return installed;
}

void TWBDMainFrm::SetStrokeDataPath(const QString &path)
{
    m_strokeDataPath = path;
    m_strokeRefs.reset();
    m_strokeRefsRead = false;
    ApplyOrderCheck(true);
}

void TWBDMainFrm::SetStrokeReferences(std::shared_ptr<const tw::strokecheck::ReferenceSet> refs)
{
    m_strokeRefs = std::move(refs);
    m_strokeRefsRead = true;
    ApplyOrderCheck(true);
}

std::shared_ptr<const tw::strokecheck::ReferenceSet> TWBDMainFrm::StrokeReferences()
{
    if (m_strokeRefsRead)
        return m_strokeRefs;
    m_strokeRefsRead = true;
    const QString path = m_strokeDataPath.isEmpty() ? DefaultStrokeDataPath() : m_strokeDataPath;
    QString detail;
    tw::strokecheck::ReferenceSet::Fault fault = tw::strokecheck::ReferenceSet::Fault::None;
    m_strokeRefs = tw::strokecheck::ReferenceSet::Load(path, &detail, &fault);
    if (!m_strokeRefs) {
        // Once: the lesson goes on, and nothing is marked. The reason in the
        // teacher's language; the checker's own words (English) for whoever helps.
        const QString file = QDir::toNativeSeparators(path);
        QString reason;
        switch (fault) {
        case tw::strokecheck::ReferenceSet::Fault::Missing: reason = tr("%1 is missing").arg(file); break;
        case tw::strokecheck::ReferenceSet::Fault::Damaged: reason = tr("%1 is damaged").arg(file); break;
        default: reason = tr("%1 cannot be read").arg(file); break;
        }
        LessonNotice(tr("The stroke order cannot be checked: %1").arg(reason)
                     + (detail.isEmpty() ? QString() : QStringLiteral("\n(%1)").arg(detail)));
    }
    return m_strokeRefs;
}

void TWBDMainFrm::ApplyOrderCheck(bool again)
{
    const bool on = Settings().isCheckStrokeOrder;
    if (!again && on == PWImage->Document().OrderCheckOn())
        return;
    PWImage->SetOrderReferences(on ? TOrderReferences([this] { return StrokeReferences(); }) : TOrderReferences());
}

TOrderReferences TWBDMainFrm::HandoutOrderReferences()
{
    if (!Settings().isCheckStrokeOrder)
        return {};
    return [this] { return StrokeReferences(); };
}

void TWBDMainFrm::ShowOrderExecute()
{
    if (PWImage->Document().Cells().isEmpty()) {
        LessonNotice(tr("Show Order shows how the characters of a word list are written: open a word list first."),
                     4000);
        return;
    }
    const auto refs = StrokeReferences();
    if (refs && !PWImage->ShowOrderStart(refs))
        LessonNotice(tr("The stroke order of this word is not known."), 4000);
}
