#include "shredder/ShredderPageModel.h"

#include "platform/DisplayPath.h"
#include "platform/Log.h"
#include "shredder/ShredReport.h"
#include "shredder/ShredSequence.h"
#include "shredder/VolumeFormat.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>

namespace {

// The path with its folders resolved once, so that a run later reaches the same item without
// following any link; the item itself stays as it is (a link is listed as the link). Empty
// when there is nothing at the path.
std::string resolvedPath(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
        return {};
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return {};
    const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    char resolved[PATH_MAX];
    if (!realpath(folder.c_str(), resolved))
        return {};
    const std::string base(resolved);
    return (base == "/" ? base : base + "/") + path.substr(slash + 1);
}

QString extensionOf(const QString &name)
{
    const qsizetype dot = name.lastIndexOf('.');
    return dot <= 0 ? QString() : name.mid(dot + 1);
}

} // namespace

ShredderPageModel::ShredderPageModel(ShredderDeps deps, IconFor iconFor, QObject *parent)
    : QObject(parent), deps_(std::move(deps)), iconFor_(std::move(iconFor))
{
}

ShredderPageModel::~ShredderPageModel()
{
    if (eraser_)
        eraser_->setDelegate(nullptr);
}

ShredderPageModel::Taken ShredderPageModel::add(const std::vector<std::string> &paths)
{
    if (shredding_)
        return Taken::Listed;
    // The first item speaks for the whole choice.
    if (!paths.empty() && VolumeFormat::isNTFS(paths.front(), *deps_.mounts, deps_.deviceProbe))
        return Taken::OnNtfs;
    for (const std::string &chosen : paths) {
        if (chosen.find_first_not_of('/') == std::string::npos)
            return Taken::AtRoot; // the list is not shown afresh either
        const std::string path = resolvedPath(chosen);
        if (path.empty()) {
            platform::log("not added, nothing there: " + platform::displayPath(chosen));
            continue;
        }
        const bool listed =
            std::any_of(rows_.begin(), rows_.end(), [&path](const ShredItem &row) { return row.url == path; });
        if (listed)
            continue;
        struct stat st {};
        addItem(path, stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
    }
    if (!rows_.empty()) {
        face_ = Face::List;
        setTicks();
    }
    return Taken::Listed;
}

void ShredderPageModel::addItem(const std::string &path, bool isDir)
{
    ShredItem row;
    // Who it and its folder are now: a run later erases only these, nothing put in their place.
    row.place = ItemPlace::record(path);
    if (!row.place) {
        platform::log("not added, cannot be reached without a link: " + platform::displayPath(path));
        return;
    }
    row.url = path;
    row.name = platform::displayPath(path.substr(path.find_last_of('/') + 1));
    row.isDir = isDir;
    row.isSelect = true;
    if (isDir) {
        row.type = "Folder";
    } else {
        struct stat st {};
        row.size = lstat(path.c_str(), &st) == 0 ? st.st_size : 0;
        row.type = extensionOf(row.name);
    }
    if (iconFor_)
        row.icon = iconFor_(path, isDir);
    rows_.push_back(std::move(row));
}

void ShredderPageModel::setTicks()
{
    const auto ticked = std::count_if(rows_.begin(), rows_.end(), [](const ShredItem &row) { return row.isSelect; });
    ticks_ = ticked == 0 ? Ticks::None : ticked == qsizetype(rows_.size()) ? Ticks::All : Ticks::Some;
    emit changed();
}

QString ShredderPageModel::ticksImage() const
{
    switch (ticks_) {
    case Ticks::All:
        return "checkbox-checked";
    case Ticks::Some:
        return "checkbox-halfchecked";
    case Ticks::None:
        break;
    }
    return "checkbox-unsel";
}

void ShredderPageModel::toggle(int row)
{
    if (shredding_ || row < 0 || row >= int(rows_.size()))
        return;
    rows_[size_t(row)].isSelect = !rows_[size_t(row)].isSelect;
    setTicks();
}

void ShredderPageModel::tickAll()
{
    if (shredding_ || rows_.empty())
        return;
    const bool tick = ticks_ != Ticks::All;
    for (ShredItem &row : rows_)
        row.isSelect = tick;
    setTicks();
}

void ShredderPageModel::clear()
{
    if (shredding_)
        return;
    rows_.clear();
    face_ = Face::Drop;
    setTicks();
}

bool ShredderPageModel::prepareShred()
{
    if (!canShred())
        return false;
    shredding_ = true;
    stopAsked_ = false;
    someFailed_ = false;
    ended_ = false;
    progressPercent_ = 0;
    progressPath_.clear();
    endNote_.clear();
    pendingRun_ = ShredSequence::build(rows_);
    summary_ = ShredReport::summary(rows_, pendingRun_);
    passes_ = SecureEraser::getEraserTimes();
    return true;
}

void ShredderPageModel::startShred()
{
    if (!shredding_ || eraser_)
        return;
    eraser_ = std::make_unique<SecureEraser>(deps_);
    eraser_->setDelegate(this);
    eraser_->eraseItems(std::move(pendingRun_));
}

void ShredderPageModel::stopShred()
{
    // A Stop after the end changes nothing: what the run did is told as it was.
    if (!shredding_ || ended_)
        return;
    stopAsked_ = true;
    if (eraser_)
        eraser_->cancel();
}

void ShredderPageModel::shredWindowClosed()
{
    shredding_ = false;
    pendingRun_.clear();
    if (eraser_) {
        eraser_->setDelegate(nullptr);
        eraser_.reset();
    }
    emit changed();
}

void ShredderPageModel::removeProgress(float percent, const std::string &path)
{
    progressPercent_ = int(percent);
    progressPath_ = platform::displayPath(path);
    emit progressChanged();
}

void ShredderPageModel::itemFailed()
{
    someFailed_ = true;
}

void ShredderPageModel::erasingEnded(const std::vector<ShredItem> &results)
{
    ended_ = true;
    endNote_ = ShredReport::endNote(rows_, results);
    // What the run did decides: a Stop that came too late to keep anything is no Stop.
    const bool allDone = std::all_of(rows_.begin(), rows_.end(), [&results](const ShredItem &row) {
        return !row.isSelect || ShredReport::isDone(row, results);
    });
    runEnd_ = allDone && !someFailed_ ? RunEnd::Shredded : stopAsked_ ? RunEnd::Stopped : RunEnd::Failed;
    // The rows done leave the list; whatever is still on the disk stays, ticked, as do the
    // unchecked rows.
    std::erase_if(rows_,
                  [&results](const ShredItem &row) { return row.isSelect && ShredReport::isDone(row, results); });
    // The drop face waits for the next add, unless ticked rows are left to be seen.
    const bool anyTicked = std::any_of(rows_.begin(), rows_.end(), [](const ShredItem &row) { return row.isSelect; });
    face_ = anyTicked ? Face::List : Face::Drop;
    setTicks();
    emit runEnded();
}

QString ShredderPageModel::failureTitle() const
{
    return runEnd_ == RunEnd::Stopped ? tr("The operation was canceled by the user.")
                                      : tr("Some items could not be shredded. They are still on the disk.");
}
