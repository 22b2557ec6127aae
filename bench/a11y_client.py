"""A screen reader's stand-in: finds the application named by argv[1] on the
AT-SPI bus and times a query of its window every 50 ms while process argv[2]
lives. Prints the number of queries and the slowest.

The cache is off, so each query is a round trip to the application's UI
thread."""
import os
import sys
import time

import pyatspi
from gi.repository import Atspi


def find(name, deadline):
    while time.time() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == name and app.childCount:
                return app
        time.sleep(0.1)
    return None


app = find(sys.argv[1], time.time() + 30)
if app is None:
    sys.exit("a11y_client: %s did not appear on the bus" % sys.argv[1])
app.set_cache_mask(Atspi.Cache.NONE)
window = app.getChildAtIndex(0)
queries, slowest, over = 0, 0.0, 0
while os.path.exists("/proc/%s" % sys.argv[2]):
    begin = time.monotonic()
    try:
        window.clear_cache()
        window.getState().contains(pyatspi.STATE_ENABLED)
    except Exception:
        break  # the application has gone
    took = time.monotonic() - begin
    queries += 1
    slowest = max(slowest, took)
    over += took > 0.1
    time.sleep(0.05)
print("client: %d state queries, slowest %.0f ms, %d over 100 ms" % (queries, slowest * 1000, over), flush=True)
