/*
 * Sorts the groups of the All tree into six type trees by file extension. constructSubtrees keeps
 * the All tree and builds the type trees in type order. Each group joins the first type whose list
 * holds its lowercased extension, and its mark keeps later types from taking it, so Others gets
 * every group with an extension that is left. The same group nodes sit in the All tree and a type
 * tree. destroyAllSubTrees detaches every copy from its group and every group from its tree, then
 * drops the pointers.
 */
#include "duplicates/DuplicateTypeTrees.h"

#include <QStringList>

namespace {

// kLists is indexed by type minus 1. The empty last list belongs to Others, which takes any
// extension.
const QStringList &extensionsOf(int fileType)
{
    static const QStringList kLists[] = {{"doc", "docx", "xls",  "xlsx", "mpp",   "ppt", "pptx", "txt",
                                          "rtf", "pdf",  "odt",  "ott",  "ods",   "odg", "odf",  "odb",
                                          "odp", "htm",  "html", "xml",  "pages", "key"},
                                         {"wav", "aiff", "au", "mp3", "midi", "wma", "acc", "ape", "ra", "aac"},
                                         {"avi", "rmvb", "rm", "3gp", "3g2", "flv", "mpeg", "mpg", "qt", "qtm", "qtx",
                                          "mov", "mpe", "mp4", "m4v", "mkv", "wmv", "ogg"},
                                         {"zip", "rar", "tar", "tar.gz", "tar.bz2"},
                                         {"bmp", "jpg", "png", "ico", "gif", "tiff", "jpeg", "tga", "exif", "fpx",
                                          "svg", "psd", "cdr", "pcd", "dxf", "ufo", "eps"},
                                         {}};
    return kLists[fileType - 1];
}

// Segment order differs from type order: Videos comes before Music.
constexpr int kTypeOfSegment[] = {0,
                                  DuplicateTypeTrees::Documents,
                                  DuplicateTypeTrees::Videos,
                                  DuplicateTypeTrees::Music,
                                  DuplicateTypeTrees::Archives,
                                  DuplicateTypeTrees::Pictures,
                                  DuplicateTypeTrees::Others};

void destroyTree(const TreeNodePtr &root)
{
    if (!root)
        return;
    // The loop runs over a copy of the children, because removeChild changes the list being
    // walked.
    for (const TreeNodePtr &group : std::vector<TreeNodePtr>(root->children())) {
        for (const TreeNodePtr &copy : std::vector<TreeNodePtr>(group->children()))
            group->removeChild(copy.get());
        root->removeChild(group.get());
    }
}

} // namespace

void DuplicateTypeTrees::constructSubtrees(const TreeNodePtr &all)
{
    allTreeNode_ = all;
    for (int type = Documents; type <= Others; ++type)
        typeTrees_[size_t(type - 1)] = getTypeFile(type);
}

TreeNodePtr DuplicateTypeTrees::getTypeFile(int fileType)
{
    auto root = std::make_shared<SimpleTreeNode>(SimpleNodeData::groupDataWithName("Root"));
    const QStringList &list = extensionsOf(fileType);
    for (const TreeNodePtr &group : allTreeNode_->children()) {
        SimpleNodeData &data = group->nodeData();
        // A marked group was taken by an earlier type. A group whose extension is null goes into
        // no type tree, not even Others.
        if (data.mark || data.extendName.isNull())
            continue;
        // Example: "JPG" is lowercased to "jpg". It is in no earlier list, so it lands in
        // Pictures.
        if (fileType != Others && !list.contains(data.extendName.toLower()))
            continue;
        data.mark = true;
        data.fileType = fileType;
        // The group is shared, not copied: it stays a child of the All tree as well.
        root->appendChild(group);
    }
    return root;
}

void DuplicateTypeTrees::destroyAllSubTrees()
{
    for (TreeNodePtr &tree : typeTrees_) {
        destroyTree(tree);
        tree.reset();
    }
    // Runs after the type trees are emptied, so no group is left attached anywhere.
    destroyTree(allTreeNode_);
    allTreeNode_.reset();
}

TreeNodePtr DuplicateTypeTrees::treeForSegment(int segment) const
{
    if (segment == 0)
        return allTreeNode_;
    // Example: segment 2 maps to Videos (3), the tree at typeTrees_[2].
    return treeOfType(typeOfSegment(segment));
}

int DuplicateTypeTrees::typeOfSegment(int segment)
{
    return kTypeOfSegment[segment];
}

QString DuplicateTypeTrees::segmentName(int segment, const QString &allName)
{
    static const char *const kNames[] = {"Documents", "Music", "Videos", "Archives", "Pictures", "Others"};
    // Names are looked up by type, not by segment: segment 2 is type 3, which is kNames[2],
    // "Videos".
    return segment == 0 ? allName : QString::fromLatin1(kNames[typeOfSegment(segment) - 1]);
}
