/*
 * Drives the Junk Cleaner page through a scan, a review of six categories, one category's file
 * list and a clean. scan() and clean() each start a run in their own RunSlot and work on a worker;
 * results come back as closures delivered through that slot, which call reachCategory, foundPath,
 * showScan or cleanEnd. Ticks live in the JunkNode items themselves, shared by categories_ and
 * opened_, and the totals shown are recounted from them. Signals tell the page which part to
 * redraw.
 */
#include "junk/JunkPageModel.h"

#include "platform/DisplayPath.h"
#include "shared/RemovalFailures.h"
#include "shared/SizeText.h"

#include <QPointer>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace {

// The bar takes a sixth per category.
constexpr float categoryShare = 16.7f;

// Bytes are read back from each item's size text, so every total here follows what that text
// holds.
int64_t bytesOf(const QString &sizeText)
{
    return int64_t(SizeText::parse(sizeText));
}

// Sums the sizes of the ticked items; when `count` is given it also receives how many were ticked.
int64_t tickedBytes(const JunkNode &category, int *count = nullptr)
{
    int64_t bytes = 0;
    int ticked = 0;
    for (const auto &item : category.detailChildren)
        if (item->selectState == 1) {
            bytes += bytesOf(item->size);
            ++ticked;
        }
    if (count)
        *count = ticked;
    return bytes;
}

// The row's box follows its items; a row without items cannot be ticked at all.
QString rowBox(const JunkNode &category)
{
    if (category.detailChildren.empty())
        return "checkbox-unsel-disable";
    int ticked = 0;
    tickedBytes(category, &ticked);
    if (ticked == 0)
        return "checkbox-unsel";
    // With 2 of 3 items ticked the box is half checked; with 3 of 3 it is checked.
    return ticked == int(category.detailChildren.size()) ? "checkbox-checked" : "checkbox-halfchecked";
}

void tickAll(JunkNode &category, int32_t state)
{
    for (const auto &item : category.detailChildren)
        item->selectState = state;
}

bool anyTicked(const JunkNodes &categories)
{
    // Returns at the first ticked item found in any category.
    for (const auto &category : categories)
        for (const auto &item : category->detailChildren)
            if (item->selectState == 1)
                return true;
    return false;
}

} // namespace

// One ticked item handed to the cleaning worker; the worker reads, never writes, the node.
struct JunkPageModel::Removal {
    // Path and bytes are copied on the main thread; the worker takes only the node's root and
    // identity from the node.
    std::shared_ptr<JunkNode> item;
    std::string path;
    int64_t bytes;
};

// Passes the scanner's callbacks on while the scan they belong to is the latest.
// Hands the scan's progress to the model; a stopped scan's too, since the model shows what it
// found up to the stop.
class JunkPageModel::ScanListener : public JunkScannerDelegate {
public:
    // `scans_` lets callbacks go through the slot that knows which scan is current; `run_` names
    // the scan this listener serves.
    ScanListener(JunkPageModel *model, const platform::Run &run) : model_(model), scans_(&model->scans_), run_(run) {}
    void categoryDone(int index) override
    {
        // Runs on the scanning thread and never touches the model directly: the index is captured
        // by value and the slot delivers the closure.
        scans_->deliverEvenIfStopped(run_, model_, [model = model_, index] { model->reachCategory(index); });
    }
    void itemFound(const std::string &path) override
    {
        scans_->deliverEvenIfStopped(run_, model_, [model = model_, path] { model->foundPath(path); });
    }

private:
    QPointer<JunkPageModel> model_;
    const platform::RunSlot *scans_; // looked at only on the main thread, while `model_` lives
    const platform::Run &run_;
};

JunkPageModel::JunkPageModel(JunkCleanerDeps deps, QObject *parent) : QObject(parent), deps_(std::move(deps)) {}

JunkPageModel::~JunkPageModel()
{
    // Workers hold what they need; they never reach a model that is gone.
    scans_.stop();
    cleans_.stop();
}

std::vector<JunkPageModel::Row> JunkPageModel::rows() const
{
    std::vector<Row> rows;
    for (size_t i = 0; i < categories_.size(); ++i) {
        const JunkNode &category = *categories_[i];
        // A category that busy_ does not cover reads as not busy.
        rows.push_back({category.image, category.title, category.subTitle, category.size, rowBox(category),
                        !category.detailChildren.empty(), i < busy_.size() && busy_[i]});
    }
    return rows;
}

bool JunkPageModel::canClean() const
{
    // False while a clean runs, whatever is ticked.
    return !cleaning_ && anyTicked(categories_);
}

JunkPageModel::Summary JunkPageModel::summary() const
{
    switch (summaryKind_) {
    case Summary::Cleaning:
        return {summaryKind_, tr("Cleaning junk files, please wait..."), {}};
    case Summary::Removed: {
        const QString size = SizeText::format(uint64_t(removedBytes_));
        return {summaryKind_, tr("%1 junk files have been removed from your computer.").arg(size), size};
    }
    case Summary::Selected:
        break;
    }
    // Selected, the remaining kind, shows the ticked total.
    const QString size = SizeText::format(uint64_t(selectedBytes_));
    return {summaryKind_, tr("%1 Junk selected").arg(size), size};
}

QString JunkPageModel::filesBox() const
{
    switch (filesTick_) {
    case FilesTick::None:
        return "checkbox-unsel";
    case FilesTick::All:
        return "checkbox-checked";
    case FilesTick::Some:
        break;
    }
    return "checkbox-halfchecked";
}

QString JunkPageModel::filesSelection() const
{
    int count = 0;
    // With no open category the line reads 0 items of 0 bytes.
    const int64_t bytes = opened_ ? tickedBytes(*opened_, &count) : 0;
    return tr("Selected %1 item(s), Size: %2").arg(count).arg(SizeText::formatAllUnits(bytes));
}

void JunkPageModel::showPanel(Panel panel)
{
    panel_ = panel;
    emit panelChanged();
}

void JunkPageModel::scan()
{
    // The platform has no Full Disk Access control, so no prompt is ever needed before a scan.
    categories_.clear();
    // Everything from the previous scan and file list is dropped and each signal emitted, so the
    // page shows an empty Scanning panel before the worker starts; ceiling_ begins at one share so
    // the bar may creep to 16.7 before the first category ends.
    busy_.clear();
    opened_.reset();
    scanPath_.clear();
    progress_ = 0;
    ceiling_ = categoryShare;
    showPanel(Panel::Scanning);
    emit reviewChanged();
    emit filesChanged();
    emit scanPathChanged();
    emit scanProgressed();

    // The new run becomes the slot's current scan; both the listener and the final result are tied
    // to it.
    const std::shared_ptr<platform::Run> run = scans_.start();
    auto listener = std::make_shared<ScanListener>(this, *run);
    QPointer<JunkPageModel> model(this);
    platform::Run::global(run, [scanner = deps_.scanner, listener, model, scans = &scans_](platform::Run &scanning) {
        // On the worker, beginScan checks the run's stop flag before each category and reports
        // through the listener as it goes.
        JunkNodes nodes = scanner->beginScan(scanning.stopFlag(), listener);
        // Stop ends the scan early and shows what it found.
        scans->deliverEvenIfStopped(scanning, model, [model, nodes = std::move(nodes)] { model->showScan(nodes); });
    });
}

void JunkPageModel::stopScan()
{
    scans_.stop();
}

void JunkPageModel::foundPath(const std::string &path)
{
    // Only the latest path is kept; each find replaces the text.
    scanPath_ = platform::displayPath(path);
    emit scanPathChanged();
}

void JunkPageModel::reachCategory(int index)
{
    // Within one category the bar creeps, as one category (the caches) can take most of a scan.
    progress_ = float(index + 1) * categoryShare;
    // Index 0 gives progress 16.7 and ceiling 33.4; index 5 gives 100.2, where the ceiling stays
    // and Review opens. A stopped scan still reports all six categories, so Review opens after a
    // stop too.
    ceiling_ = progress_ >= 100 ? progress_ : progress_ + categoryShare;
    emit scanProgressed();
    if (progress_ >= 100)
        showPanel(Panel::Review);
}

void JunkPageModel::showScan(JunkNodes categories)
{
    categories_ = std::move(categories);
    // From here busy_ has one entry per category, which clean() relies on when it writes busy_[i].
    busy_.assign(categories_.size(), false);
    // What stands selected at first is the shown totals of the categories that start ticked.
    selectedBytes_ = 0;
    // The scanner ticks exactly the items of the first tickedCategories categories, so their shown
    // totals stand for the ticked bytes without summing each item.
    for (size_t i = 0; i < categories_.size() && i < size_t(JunkScanner::tickedCategories); ++i)
        selectedBytes_ += bytesOf(categories_[i]->size);
    summaryKind_ = Summary::Selected;
    emit reviewChanged();
}

void JunkPageModel::recountRows()
{
    selectedBytes_ = 0;
    for (const auto &category : categories_)
        selectedBytes_ += tickedBytes(*category);
    // Any change of ticks turns a Removed summary back into the Selected one.
    summaryKind_ = Summary::Selected;
    emit reviewChanged();
}

void JunkPageModel::tickCategory(int index)
{
    if (index < 0 || index >= int(categories_.size()))
        return;
    done_ = false;
    JunkNode &category = *categories_[size_t(index)];
    // Only a fully ticked category is cleared; none or some ticked becomes all ticked, so 1 of 4
    // turns into 4 of 4. all_of is true on an empty category, which then changes nothing.
    const bool allTicked = std::all_of(category.detailChildren.begin(), category.detailChildren.end(),
                                       [](const auto &item) { return item->selectState == 1; });
    tickAll(category, allTicked ? 0 : 1);
    recountRows();
}

void JunkPageModel::openCategory(int index)
{
    if (index < 0 || index >= int(categories_.size()))
        return;
    // The node is shared with categories_, so ticks made in the file list change the very items
    // the rows count.
    opened_ = categories_[size_t(index)];
    recountFiles();
    showPanel(Panel::Files);
}

void JunkPageModel::recountFiles()
{
    int ticked = 0;
    if (opened_)
        tickedBytes(*opened_, &ticked);
    const int items = opened_ ? int(opened_->detailChildren.size()) : 0;
    // An empty category has ticked == items == 0 and reads as None.
    filesTick_ = ticked == 0 ? FilesTick::None : ticked == items ? FilesTick::All : FilesTick::Some;
    emit filesChanged();
}

void JunkPageModel::tickItem(int row)
{
    if (!opened_ || row < 0 || row >= int(opened_->detailChildren.size()))
        return;
    JunkNode &item = *opened_->detailChildren[size_t(row)];
    item.selectState = item.selectState == 1 ? 0 : 1;
    // Only the file list is recounted here; the rows and summary catch up in closeCategory.
    recountFiles();
}

void JunkPageModel::tickAllItems()
{
    if (!opened_ || opened_->detailChildren.empty())
        return;
    // None or Some both tick every item and only All unticks; the outcome is known, so filesTick_
    // is set without counting.
    const bool untick = filesTick_ == FilesTick::All;
    tickAll(*opened_, untick ? 0 : 1);
    filesTick_ = untick ? FilesTick::None : FilesTick::All;
    emit filesChanged();
}

void JunkPageModel::closeCategory()
{
    // opened_ is reset before filesChanged so the list sees no category, and the rows are
    // recounted last to take in ticks made in the list.
    opened_.reset();
    emit filesChanged();
    showPanel(Panel::Review);
    recountRows();
}

void JunkPageModel::goHome()
{
    done_ = false;
    emit reviewChanged();
    showPanel(Panel::Start);
}

void JunkPageModel::clean()
{
    cleaning_ = true;
    removedBytes_ = 0;
    summaryKind_ = Summary::Cleaning;

    std::vector<Removal> removals;
    for (size_t i = 0; i < categories_.size(); ++i) {
        bool ticked = false;
        for (const auto &item : categories_[i]->detailChildren)
            if (item->selectState == 1) {
                // Items are queued in category order, and a category is marked busy only when it
                // gave at least one.
                removals.push_back({item, item->path, bytesOf(item->size)});
                ticked = true;
            }
        busy_[i] = ticked;
    }
    emit reviewChanged();

    const std::shared_ptr<platform::Run> run = cleans_.start();
    QPointer<JunkPageModel> model(this);
    platform::Run::global(run, [this, remover = deps_.remover, removals = std::move(removals),
                                model](platform::Run &cleaning) {
        std::vector<std::shared_ptr<JunkNode>> removed;
        int64_t bytes = 0;
        RemovalFailures failures(QStringLiteral("scan"));
        // A stop lets the item in hand finish and leaves the rest untouched.
        for (const Removal &removal : removals) {
            // Checked before each item, so a stop leaves every later item untouched and in the
            // list.
            if (cleaning.isStopped())
                break;
            const JunkNode &item = *removal.item;
            if (!item.root) {
                // An item without a root has no folder to be removed below, so it is reported as
                // ESTALE and stays listed.
                failures.add(removal.path, ESTALE);
                continue;
            }
            // An item gone before its turn leaves the list, but freed nothing of ours.
            struct stat st {};
            // Any result other than ENOENT, an error included, counts the item as present, so its
            // bytes are added once it is removed.
            const bool there = platform::lookBelow(*item.root, removal.path, st).error != ENOENT;
            // Quitting stops the item in hand between two of its entries.
            const platform::RemovalWatch watch{[&cleaning] { return cleaning.isStopped(); }, {}};
            if (const platform::PathError error = remover->remove(*item.root, removal.path, item.identity, watch)) {
                // A failed item stays in categories_ with its tick, and its path and errno go into
                // the notice.
                failures.add(removal.path, error.error);
                continue;
            }
            removed.push_back(removal.item);
            if (there)
                bytes += removal.bytes;
        }
        // The removed nodes, freed bytes and failures are moved into one closure, so the lists are
        // pruned before the notice is raised.
        cleans_.deliver(cleaning, model, [this, removed = std::move(removed), bytes, failures = std::move(failures)] {
            cleanEnd(removed, bytes);
            if (!failures.empty())
                emit noticeRaised(failures.title(), failures.detail());
        });
    });
}

void JunkPageModel::cleanEnd(const std::vector<std::shared_ptr<JunkNode>> &removed, int64_t bytes)
{
    const auto wasRemoved = [&removed](const std::shared_ptr<JunkNode> &item) {
        // Items are matched by node pointer, not by path.
        return std::find(removed.begin(), removed.end(), item) != removed.end();
    };
    for (const auto &category : categories_) {
        auto &items = category->detailChildren;
        items.erase(std::remove_if(items.begin(), items.end(), wasRemoved), items.end());
        // children is rebuilt from the items that remain so both lists stay in step, and the
        // category size is recomputed from their size texts.
        category->children.clear();
        int64_t remaining = 0;
        for (const auto &item : items) {
            category->children.push_back(item->path);
            remaining += bytesOf(item->size);
        }
        // std::max keeps a negative sum from wrapping in the unsigned cast.
        category->size = SizeText::format(uint64_t(std::max<int64_t>(remaining, 0)));
    }
    busy_.assign(categories_.size(), false);
    cleaning_ = false;
    done_ = true;
    removedBytes_ = bytes;
    // The selected total is zeroed and the summary shows the freed bytes; ticked items that failed
    // remain ticked, so canClean can still allow another clean.
    selectedBytes_ = 0;
    summaryKind_ = Summary::Removed;
    emit reviewChanged();
}
