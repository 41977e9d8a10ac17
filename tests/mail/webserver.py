"""Loopback web server for the web-item tests.

    webserver.py FOLDER
Writes the test pages into FOLDER, prints "TITLE <file> <hex>" for each page with the
<title> that Python's html.parser reads, encoded in CP932 ("-" without a title), then
"port N listening"; afterwards one "REQ <method> <path>" line per request, the path as sent.
"""
import html.parser
import http.server
import os
import sys
import urllib.parse

PAGES = [
    ("sjis-meta.html", "cp932",
     '<html><head><meta http-equiv="Content-Type" content="text/html; charset=Shift_JIS">'
     "<title>日本語の題名</title></head><body><p>本文です。</p></body></html>"),
    ("euc-xml.html", "euc_jp",
     '<?xml version="1.0" encoding="EUC-JP"?>\n<html><head><title>ユーロ圏の天気</title></head>'
     "<body><p>晴れのち曇り</p></body></html>"),
    ("utf8-meta.html", "utf-8",
     '<html><head><meta charset="utf-8"><title>東京の天気 &amp; 予報</title>'
     "</head><body><p>雨のち晴れ</p></body></html>"),
    ("euc-none.html", "euc_jp",
     "<html><head><title>自動判定のページ</title></head><body><p>"
     + "日本語の文章がここに続きます。漢字と仮名が混ざった文章です。" * 8
     + "</p></body></html>"),
    ("ascii.html", "ascii", "<html><body><p>plain page</p></body></html>"),
    ("日本.html", "ascii", "<html><head><title>J</title></head><body>j</body></html>"),
]


class Title(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.inside = False
        self.title = None

    def handle_starttag(self, tag, attrs):
        if tag == "title" and self.title is None:
            self.inside = True
            self.title = ""

    def handle_endtag(self, tag):
        if tag == "title":
            self.inside = False

    def handle_data(self, data):
        if self.inside:
            self.title += data


class Handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        print("REQ", self.command, self.path, flush=True)
        name = urllib.parse.unquote(self.path.lstrip("/"))
        try:
            with open(name, "rb") as f:
                body = f.read()
        except OSError:
            self.send_error(404)
            return
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    do_POST = do_GET


def main():
    os.chdir(sys.argv[1])
    for name, enc, text in PAGES:
        with open(name, "wb") as f:
            f.write(text.encode(enc))
        p = Title()
        p.feed(text)
        print("TITLE", name, p.title.encode("cp932").hex() if p.title else "-", flush=True)
    with open("pic.png", "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR<p>not html</p>")
    srv = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    print("port", srv.server_address[1], "listening", flush=True)
    srv.serve_forever()


if __name__ == "__main__":
    main()
