#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
# Loads pages in headless Chromium as a phone shows them and prints what a reader sees, one
# JSON line a page: the size of the first paragraph's text in CSS pixels on the screen (its
# computed font size times visualViewport.scale), the layout width, and how many of the
# page's pictures loaded. Chromium is driven over the DevTools protocol (python3-websocket):
# Emulation.setDeviceMetricsOverride with mobile true and a 390 x 844 screen, as a phone's,
# without which a desktop browser ignores the page's viewport line.
# Usage: phone_page.py PROFILE_DIR URL...
import json
import os
import shutil
import subprocess
import sys
import time
import urllib.request

import websocket

MEASURE = """JSON.stringify((() => {
  const p = document.querySelector('p');
  const size = p ? parseFloat(getComputedStyle(p).fontSize) : 0;
  const images = Array.from(document.images);
  return {
    size: size,
    scale: visualViewport.scale,
    shown: size * visualViewport.scale,
    width: document.documentElement.clientWidth,
    images: images.length,
    loaded: images.filter(i => i.complete && i.naturalWidth > 0).length,
  };
})())"""


def chromium():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        if shutil.which(name):
            return name
    sys.exit("no chromium (scripts/install-deps.sh test installs it)")


class Page:
    def __init__(self, ws_url):
        self.ws = websocket.create_connection(ws_url, timeout=60)
        self.next_id = 0

    def call(self, method, **params):
        self.next_id += 1
        self.ws.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.ws.recv())
            if message.get("id") == self.next_id:
                if "error" in message:
                    sys.exit("%s: %s" % (method, message["error"]))
                return message.get("result", {})

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True)
        return result.get("result", {}).get("value")


def main():
    profile, urls = sys.argv[1], sys.argv[2:]
    browser = subprocess.Popen(
        [chromium(), "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
         "--remote-debugging-port=0", "--user-data-dir=" + profile, "about:blank"],
        stdout=subprocess.DEVNULL, stderr=open(os.path.join(profile, "..", "chromium.log"), "w"))
    try:
        port_file = os.path.join(profile, "DevToolsActivePort")
        for _ in range(300):
            if os.path.exists(port_file) and open(port_file).read().count("\n") >= 1:
                break
            time.sleep(0.1)
        else:
            sys.exit("Chromium did not open its DevTools port")
        port = open(port_file).read().split("\n")[0]
        targets = json.load(urllib.request.urlopen("http://127.0.0.1:%s/json/list" % port))
        page = Page(next(t for t in targets if t["type"] == "page")["webSocketDebuggerUrl"])
        page.call("Emulation.setDeviceMetricsOverride", width=390, height=844,
                  deviceScaleFactor=3, mobile=True)
        page.call("Emulation.setTouchEmulationEnabled", enabled=True)
        for url in urls:
            page.call("Page.navigate", url=url)
            for _ in range(300):
                if page.evaluate("document.readyState") == "complete" and \
                        page.evaluate("location.href") == url:
                    break
                time.sleep(0.1)
            else:
                sys.exit("%s did not load" % url)
            time.sleep(0.3)  # the first layout and the initial scale settle
            print(page.evaluate(MEASURE), flush=True)
    finally:
        browser.terminate()
        browser.wait(timeout=30)


main()
