"""Drives Quillmar's window over the AT-SPI bus, as a user of a screen
reader would: picks a clip through the file dialog, turns strict slicing on,
starts, reads the progress text while the batch runs and after it, and
answers the closing box. Prints what the progress text said.

Usage: drive_window.py PID CLIP"""
import sys
import time

import pyatspi

pid, clip = int(sys.argv[1]), sys.argv[2]


def fail(message):
    sys.exit("drive_window: " + message)


def wait_for(what, find, timeout=60):
    deadline = time.time() + timeout
    while time.time() < deadline:
        try:
            found = find()
        except Exception:  # a node that went while we looked
            found = None
        if found is not None:
            return found
        time.sleep(0.05)
    fail("no %s within %d s" % (what, timeout))


def nodes(root):
    yield root
    for i in range(root.childCount):
        child = root.getChildAtIndex(i)
        if child is not None:
            yield from nodes(child)


def first(root, role, name=None, test=None):
    for node in nodes(root):
        if node.getRole() == role and (name is None or node.name == name) and (test is None or test(node)):
            return node
    return None


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.get_process_id() == pid and app.childCount:
            return app
    return None


def press(button):
    button.queryAction().doAction(0)


def dialog(app, title):
    for i in range(app.childCount):
        window = app.getChildAtIndex(i)
        if window is not None and window.name == title:
            return window
    return None


app = wait_for("application on the bus", application)
window = wait_for("main window", lambda: dialog(app, "Quillmar"))

# The file dialog: the clip's path typed into its name field, then its
# default button.
press(wait_for("button 单文件", lambda: first(window, pyatspi.ROLE_PUSH_BUTTON, "单文件")))
chooser = wait_for("file dialog", lambda: dialog(app, "选择视频文件"))
name_field = wait_for("file name field", lambda: first(
    chooser, pyatspi.ROLE_TEXT, test=lambda n: n.getState().contains(pyatspi.STATE_EDITABLE)
    and n.getState().contains(pyatspi.STATE_SHOWING)))
name_field.queryEditableText().setTextContents(clip)
accept = wait_for("the dialog's open button", lambda: first(
    chooser, pyatspi.ROLE_PUSH_BUTTON, test=lambda n: n.name.replace("&", "") in ("打开", "Open", "打开(O)")))
press(accept)
wait_for("the clip in the input summary", lambda: first(
    window, pyatspi.ROLE_TEXT, test=lambda n: n.queryText().getText(0, -1) == clip))

strict = first(window, pyatspi.ROLE_CHECK_BOX, test=lambda n: n.name.startswith("严格按秒切片"))
press(strict)
wait_for("strict slicing on", lambda: strict if strict.getState().contains(pyatspi.STATE_CHECKED) else None)
press(first(window, pyatspi.ROLE_PUSH_BUTTON, "开始切片"))

# The progress text as a screen reader hears it, until the box comes.
heard = []
def progress_or_box():
    label = first(window, pyatspi.ROLE_LABEL, test=lambda n: n.name.startswith(("第 ", "全部完成", "已结束", "已停止")))
    if label is not None and (not heard or heard[-1] != label.name):
        heard.append(label.name)
    return dialog(app, "完成") or dialog(app, "结束")
box = wait_for("the closing box", progress_or_box, timeout=600)
progress_or_box()
for text in heard:
    print("drive_window: heard:", text)
if box.name != "完成":
    fail("the batch did not succeed: %s" % box.name)
if not any(t.startswith("第 1/1 个文件 ") and "：" in t and "，全部 " in t for t in heard):
    fail("the running file's progress was never heard")
if heard[-1] != "全部完成：1/1 个文件":
    fail("the last progress heard is %r" % heard[-1])
press(wait_for("the box's button", lambda: first(box, pyatspi.ROLE_PUSH_BUTTON)))
wait_for("the box to close", lambda: None if dialog(app, "完成") else True)
print("drive_window: sliced", clip)
