/*
 * Shows the guide in a text browser beside a contents tree and a search box. The constructor loads
 * the page, then Prepare writes the anchors into the document and fills the tree. Links, the
 * contents and ShowSection all move the view through the browser's setSource, and its
 * sourceChanged signal brings the tree's mark up to date. Anchors are worked out anew by Headings
 * for each walk, so they match the ones Prepare set as long as the headings' text and order stay
 * the same.
 */
#include "ui/help_window.h"

#include <QAbstractTextDocumentLayout>
#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPixmap>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <utility>
#include <vector>

#include "ui/help_page.h"

namespace trevik {
namespace {

// The resource name already starts with a colon, so putting "qrc" in front gives the URL form:
// ":/help/guide.md" becomes "qrc:/help/guide.md".
QUrl PageUrl() { return QUrl(QString("qrc") + HelpPageResource); }

std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }

// The headings of the document in order, with their anchors.
std::vector<std::pair<QTextBlock, QString>> Headings(const QTextDocument& document) {
  // The counter of repeats starts afresh here, which makes two walks over the same page agree: two
  // headings "Notes" give "notes" and "notes-1" each time.
  std::vector<std::pair<QTextBlock, QString>> headings;
  HeadingAnchors anchors;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    if (block.blockFormat().headingLevel() > 0) {
      headings.emplace_back(block, QString::fromStdString(anchors.Next(Utf8(block.text()))));
    }
  }
  return headings;
}

// A picture as the page holds it: the file's bytes until it is first drawn.
QSize PictureSize(const QVariant& resource) {
  // Bytes that cannot be decoded give a size of 0 by 0 and other kinds of resource an invalid
  // size. Both count as empty, which FitImages tests before it divides by the width.
  switch (resource.typeId()) {
    case QMetaType::QImage:
      return resource.value<QImage>().size();
    case QMetaType::QPixmap:
      return resource.value<QPixmap>().size();
    case QMetaType::QByteArray:
      return QImage::fromData(resource.toByteArray()).size();
    default:
      return {};
  }
}

// The page is laid out bit by bit as it is shown; a section further down is
// laid out before the view goes there, whether by a link, the contents or
// the history.
class GuideBrowser final : public QTextBrowser {
 public:
  using QTextBrowser::QTextBrowser;

 protected:
  void doSetSource(const QUrl& url, QTextDocument::ResourceType type) override {
    // The first load has no fragment and skips the walk, as there are no headings yet.
    if (url.hasFragment() && !url.fragment().isEmpty()) {
      for (const auto& [block, anchor] : Headings(*document())) {
        // Called for its side effect, the rectangle is not used: asking for it makes the layout go
        // on as far as this block, so that the jump below knows the heading's height on the page.
        if (anchor == url.fragment()) document()->documentLayout()->blockBoundingRect(block);
      }
    }
    QTextBrowser::doSetSource(url, type);
  }
};

}  // namespace

// The section is kept as a dynamic property, so a window needs no base class of its own to have
// one. The text is read as Latin-1, which suits the ASCII anchors in help_page.h.
void SetHelpSection(QWidget* window, const char* section) {
  window->setProperty(HelpSectionProperty, QString::fromLatin1(section));
}

// The walk does not stop at a window's edge: the parent of a dialog is its owner, so a dialog
// without a section gets its owner's. A property never set reads as an invalid value, while one
// set to an empty text ends the walk.
QString HelpSectionOf(const QWidget* widget) {
  for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
    const QVariant section = w->property(HelpSectionProperty);
    if (section.isValid()) return section.toString();
  }
  return {};
}

HelpWindow::HelpWindow(QSize size) : QWidget(nullptr, Qt::Window) {
  // Closing deletes the object, so a pointer kept to this window has to be cleared or guarded.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle("Trevik Help");
  SetHelpSection(this, HelpHelpWindow);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(4, 4, 4, 4);
  back_ = new QToolButton(this);
  back_->setText("Back");
  back_->setToolTip("Back (Alt+Left)");
  forward_ = new QToolButton(this);
  forward_->setText("Forward");
  forward_->setToolTip("Forward (Alt+Right)");
  // There is no history yet; the browser's two signals connected below switch the buttons from
  // here on.
  back_->setEnabled(false);
  forward_->setEnabled(false);
  search_ = new QLineEdit(this);
  search_->setPlaceholderText("Search the guide (Ctrl+F)");
  search_->setClearButtonEnabled(true);
  search_->setToolTip("Enter finds the next place, Shift+Enter the one before");
  bar->addWidget(back_);
  bar->addWidget(forward_);
  bar->addWidget(search_, 1);
  layout->addLayout(bar);

  auto* splitter = new QSplitter(Qt::Horizontal, this);
  contents_ = new QTreeWidget(splitter);
  contents_->setHeaderHidden(true);
  contents_->setColumnCount(1);
  browser_ = new GuideBrowser(splitter);
  // The guide's links are to its own sections; a web address opens in the
  // user's browser rather than in here.
  browser_->setOpenLinks(false);
  // Prepare and FitImages edit the document's formats, and those edits need no undo history.
  browser_->setUndoRedoEnabled(false);
  splitter->addWidget(contents_);
  splitter->addWidget(browser_);
  splitter->setStretchFactor(1, 1);
  // The second size is what the first leaves, so rounding loses nothing: a width of 902 gives 225
  // and 677.
  splitter->setSizes({size.width() / 4, size.width() - size.width() / 4});
  layout->addWidget(splitter, 1);

  // Loaded before the signals are connected, so the handler of sourceChanged does not run for it
  // and Prepare is called directly.
  browser_->setSource(PageUrl(), QTextDocument::MarkdownResource);
  Prepare();

  connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
    if (url.scheme() == "http" || url.scheme() == "https" || url.scheme() == "mailto") {
      QDesktopServices::openUrl(url);
      return;
    }
    // A link such as "#cross-reference" is completed with the page's own URL. Whatever then still
    // points to another page is ignored.
    const QUrl target = browser_->source().resolved(url);
    if (target.matches(browser_->source(), QUrl::RemoveFragment)) browser_->setSource(target);
  });
  connect(browser_, &QTextBrowser::sourceChanged, this, [this](const QUrl& url) {
    // Should the page be read again all the same, its anchors are set again.
    if (!Prepared()) {
      // The jump came before the anchors were back, so it is repeated once they are set.
      Prepare();
      browser_->scrollToAnchor(url.fragment());
    }
    MarkInContents(url.fragment());
  });
  connect(browser_, &QTextBrowser::backwardAvailable, back_, &QWidget::setEnabled);
  connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QWidget::setEnabled);
  connect(back_, &QToolButton::clicked, browser_, &QTextBrowser::backward);
  connect(forward_, &QToolButton::clicked, browser_, &QTextBrowser::forward);
  connect(contents_, &QTreeWidget::itemClicked, this,
          [this](QTreeWidgetItem* item) { ShowSection(item->data(0, Qt::UserRole).toString()); });
  // Activation covers the keyboard, where Enter on an entry makes no click.
  connect(contents_, &QTreeWidget::itemActivated, this,
          [this](QTreeWidgetItem* item) { ShowSection(item->data(0, Qt::UserRole).toString()); });
  // A red ground from a failed search goes as soon as the text is edited.
  connect(search_, &QLineEdit::textEdited, this, [this] { search_->setPalette(QPalette()); });

  auto* find = new QShortcut(QKeySequence::Find, this);
  connect(find, &QShortcut::activated, this, [this] {
    search_->setFocus(Qt::ShortcutFocusReason);
    search_->selectAll();
  });
  auto* next = new QShortcut(QKeySequence(Qt::Key_F3), this);
  connect(next, &QShortcut::activated, this, [this] { SearchFromBox(false); });
  auto* previous = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), this);
  connect(previous, &QShortcut::activated, this, [this] { SearchFromBox(true); });
  auto* back = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Left), this);
  connect(back, &QShortcut::activated, browser_, &QTextBrowser::backward);
  auto* forward = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Right), this);
  connect(forward, &QShortcut::activated, browser_, &QTextBrowser::forward);

  search_->installEventFilter(this);
  // The viewport is watched rather than the window, because moving the splitter changes its width
  // too.
  browser_->viewport()->installEventFilter(this);
  resize(size);
}

void HelpWindow::Prepare() {
  QTextDocument& document = *browser_->document();
  // Quietly: a page changed after it was read is read again at the next
  // link followed, which would take the anchors away.
  const QSignalBlocker quiet(document);
  // The two are emptied together: the map points to items that clear() deletes.
  contents_->clear();
  contents_items_.clear();
  QTreeWidgetItem* part = nullptr;
  for (const auto& [block, anchor] : Headings(document)) {
    // The heading's text becomes the target of links to it.
    QTextCursor cursor(block);
    // The whole heading is selected and the format merged into it, so its font and size stay and
    // only the anchor is added.
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    QTextCharFormat format;
    format.setAnchor(true);
    format.setAnchorNames({anchor});
    cursor.mergeCharFormat(format);
    // The contents list the parts and their sections; the title is the page.
    const int level = block.blockFormat().headingLevel();
    // A level 3 heading before the first level 2 has no part to hang under and is left out. Deeper
    // headings get an anchor but no entry.
    if (level == 2 || (level == 3 && part != nullptr)) {
      auto* item = level == 2 ? new QTreeWidgetItem(contents_) : new QTreeWidgetItem(part);
      item->setText(0, block.text());
      item->setToolTip(0, block.text());
      item->setData(0, Qt::UserRole, anchor);
      contents_items_[anchor] = item;
      if (level == 2) part = item;
    }
  }
  // Report excerpts read better on a tinted ground, as in a code host.
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    if (block.blockFormat().hasProperty(QTextFormat::BlockCodeFence)) {
      QTextBlockFormat tinted;
      tinted.setBackground(QColor(0xF3, 0xF4, 0xF6));
      QTextCursor(block).mergeBlockFormat(tinted);
    }
  }
  // A page just read has pictures without a fitted size, even if the view is as wide as before.
  // The zero keeps FitImages from returning early.
  fitted_width_ = 0;
  FitImages();
}

void HelpWindow::FitImages() {
  QTextDocument& document = *browser_->document();
  // Both margins and 8 pixels to spare are taken off: a viewport of 600 with a margin of 4 leaves
  // 584.
  const int width = browser_->viewport()->width() - 2 * static_cast<int>(document.documentMargin()) - 8;
  // A change of height alone ends here, as does a view too narrow to hold anything.
  if (width <= 0 || width == fitted_width_) return;
  fitted_width_ = width;
  const QSignalBlocker quiet(document);  // as in Prepare
  // Pictures wider than the view are drawn smaller, keeping their shape.
  std::vector<std::pair<QTextFragment, QTextImageFormat>> images;
  // The pictures are gathered first and changed afterwards, since a change of format can rearrange
  // the fragments this loop is walking over.
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (fragment.isValid() && fragment.charFormat().isImageFormat()) {
        images.emplace_back(fragment, fragment.charFormat().toImageFormat());
      }
    }
  }
  for (auto& [fragment, format] : images) {
    const QSize picture = PictureSize(document.resource(QTextDocument::ImageResource, QUrl(format.name())));
    if (picture.isEmpty()) continue;
    // Both sizes come from the picture itself, not from the last fit, so it grows back when the
    // view widens. At a width of 600, a picture of 1000 by 500 is drawn 600 by 300, and one of 400
    // by 300 keeps its size.
    const int shown = std::min(picture.width(), width);
    format.setWidth(shown);
    format.setHeight(static_cast<double>(picture.height()) * shown / picture.width());
    QTextCursor cursor(&document);
    cursor.setPosition(fragment.position());
    cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
    cursor.setCharFormat(format);
  }
}

// The first heading stands for them all, because Prepare sets the anchors in one pass. A page
// without headings counts as prepared, having nothing to set.
bool HelpWindow::Prepared() const {
  const auto headings = Headings(*browser_->document());
  if (headings.empty()) return true;
  const QTextBlock& first = headings.front().first;
  // The range is tested first: an empty heading has no fragment to read.
  return first.begin() != first.end() &&
         first.begin().fragment().charFormat().anchorNames().contains(headings.front().second);
}

void HelpWindow::StayUsableOver(QWidget* modal) {
  // A modal dialog blocks every window but its own: for as long as it is
  // shown, the help window is one of them.
  if (modal == nullptr || modal == this || parentWidget() == modal) return;
  if (owner_ != nullptr) owner_->removeEventFilter(this);
  // A new parent with window flags hides the window and can move it. The place is put back here,
  // but showing it again is left to the caller.
  const QRect place = geometry();
  setParent(modal, Qt::Window);
  setGeometry(place);
  owner_ = modal;
  // A child is deleted with its parent, so the help window has to leave before the dialog is
  // destroyed. The dialog's Hide event, caught in eventFilter, is the sign for that.
  modal->installEventFilter(this);
}

void HelpWindow::LeaveOwner() {
  if (owner_ == nullptr) return;
  owner_->removeEventFilter(this);
  owner_ = nullptr;
  const QRect place = geometry();
  // Read before setParent, which hides the window.
  const bool shown = isVisible();
  setParent(nullptr, Qt::Window);
  setGeometry(place);
  if (shown) show();
}

void HelpWindow::MarkInContents(const QString& anchor) {
  // The section shown, or the part of a deeper one.
  QTreeWidgetItem* item = nullptr;
  for (const auto& [block, name] : Headings(*browser_->document())) {
    // The last heading with an entry is kept until the anchor is reached, so a level 4 heading
    // marks the level 3 section above it. Testing with count first keeps the lookup from adding
    // null entries.
    if (contents_items_.count(name) > 0) item = contents_items_[name];
    if (name == anchor) break;
  }
  // Without an anchor the page was opened as a whole, and the mark stays where it was.
  if (item == nullptr || anchor.isEmpty()) return;
  const QSignalBlocker quiet(contents_);
  contents_->setCurrentItem(item);
  contents_->scrollToItem(item);
}

// The headings are asked rather than the contents, so the title and deep headings count as well.
bool HelpWindow::HasSection(const QString& anchor) const {
  if (anchor.isEmpty()) return false;
  for (const auto& [block, name] : Headings(*browser_->document())) {
    if (name == anchor) return true;
  }
  return false;
}

bool HelpWindow::ShowSection(const QString& anchor) {
  if (!HasSection(anchor)) return false;
  QUrl target = PageUrl();
  target.setFragment(anchor);
  // Only the fragment differs from the page shown, so the browser scrolls instead of loading, and
  // the jump enters the history for Back.
  browser_->setSource(target);
  return true;
}

QString HelpWindow::SectionAtTop() const {
  const QTextDocument& document = *browser_->document();
  const int top = browser_->verticalScrollBar()->value();
  QString section;
  for (const auto& [block, anchor] : Headings(document)) {
    // One pixel of slack takes up rounding: with the view at 300, a heading at 300.6 still counts
    // as reached. The result stays empty if even the first heading lies lower.
    if (document.documentLayout()->blockBoundingRect(block).top() > top + 1) break;
    section = anchor;
  }
  return section;
}

bool HelpWindow::Find(const QString& text, bool backward) {
  if (text.isEmpty()) return false;
  const QTextDocument::FindFlags flags = backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
  // The search starts at the cursor and selects what it finds, so calling again with the same text
  // moves on to the next place. Case is ignored, as no flag asks for it.
  if (browser_->find(text, flags)) return true;
  // The second try starts from the far end. Should it fail too, the old cursor is put back so that
  // the reader keeps place and selection.
  const QTextCursor was = browser_->textCursor();
  QTextCursor from(browser_->document());
  from.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
  browser_->setTextCursor(from);
  if (browser_->find(text, flags)) return true;
  browser_->setTextCursor(was);
  return false;
}

void HelpWindow::SearchFromBox(bool backward) {
  const bool found = Find(search_->text(), backward);
  QPalette palette;
  // Find also returns false for an empty box, which is no failed search and stays uncoloured.
  if (!found && !search_->text().isEmpty()) palette.setColor(QPalette::Base, QColor(0xFF, 0xDD, 0xDD));
  search_->setPalette(palette);
}

bool HelpWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == search_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      SearchFromBox((key->modifiers() & Qt::ShiftModifier) != 0);
      // Enter is used up here and does not reach the search box.
      return true;
    }
  }
  // The event is passed on below, as the viewport needs it as well.
  if (watched == browser_->viewport() && event->type() == QEvent::Resize) FitImages();
  if (watched == owner_ && event->type() == QEvent::Hide) LeaveOwner();
  return QWidget::eventFilter(watched, event);
}

}  // namespace trevik
