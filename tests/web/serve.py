"""Serves the browser build's folder on 127.0.0.1 until stopped: serve.py FOLDER PORT."""

import sys

from chromium import Server


def main():
    server = Server(sys.argv[1], int(sys.argv[2]))
    try:
        server.thread.join()
    except KeyboardInterrupt:
        pass
    finally:
        server.close()


if __name__ == "__main__":
    main()
