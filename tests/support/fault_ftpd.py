#!/usr/bin/python3
"""A pyftpdlib FTP server on 127.0.0.1 for the transfer engine's fault tests.

Faults (--fault, repeatable):
  drop-data-once  the first data transfer is cut after 64 KB
  rename-550      RNFR and RNTO are refused with 550
  refuse-active   PORT and EPRT are refused with 500
  login-530       every login is refused with 530
  slow            each command waits two seconds
  no-nested-cwd   CWD into more than one folder level at once is refused with 550
  tnftpd          the greeting names tnftpd, and "LIST -a" lists nothing
  drop-stor-after-3  from the fourth STOR on (counted since the fault was
                  switched on) the connection is closed instead of storing
  slow-rename     RNFR waits two seconds before it is answered
  rename-no-replace  RNTO onto an existing file is refused with 550
  drop-before-index-rename  the connection is closed when a file is to be
                  renamed to index.html, as if the client were killed there
  drop-stor-once  the first STOR closes the connection instead of storing
Faults named in --fault-file (one a line) are added while it exists, so a
test switches them on and off while the server runs.
Every command received is appended to --commands (passwords masked).
"""
import os
import argparse
import logging
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import BufferedIteratorProducer, DTPHandler, FTPHandler
from pyftpdlib.servers import FTPServer

DROP_AFTER = 64 * 1024

parser = argparse.ArgumentParser()
parser.add_argument("--port", type=int, required=True)
parser.add_argument("--root", required=True)
parser.add_argument("--user", required=True)
parser.add_argument("--password-file", required=True)
parser.add_argument("--commands", required=True)
parser.add_argument("--fault", action="append", default=[])
parser.add_argument("--fault-file")
args = parser.parse_args()
faults = set(args.fault)
with open(args.password_file) as f:
    password = f.read().strip()
state = {"dropped": False, "stors": 0, "stor_dropped": False}


def reload_faults():
    """The command-line faults and those of the fault file as it is now."""
    global faults
    switched = set()
    if args.fault_file and os.path.exists(args.fault_file):
        with open(args.fault_file) as f:
            switched = {line.strip() for line in f if line.strip()}
    faults = set(args.fault) | switched
    if "drop-stor-after-3" not in faults:
        state["stors"] = 0


class FaultDTPHandler(DTPHandler):
    """Cuts the first transfer once it has moved DROP_AFTER bytes."""

    def __init__(self, sock, cmd_channel):
        super().__init__(sock, cmd_channel)
        self.moved = 0

    def _maybe_drop(self, count):
        self.moved += count
        if "drop-data-once" in faults and not state["dropped"] and self.moved >= DROP_AFTER:
            state["dropped"] = True
            self.transfer_finished = False
            self._resp = ("426 Connection closed; transfer aborted.", logging.debug)
            self.close()

    def handle_read(self):
        before = self.tot_bytes_received
        super().handle_read()
        if not self._closed:
            self._maybe_drop(self.tot_bytes_received - before)

    handle_read_event = handle_read

    def send(self, data):
        sent = super().send(data[:8192])
        if sent:
            self._maybe_drop(sent)
        return sent


class FaultHandler(FTPHandler):
    dtp_handler = FaultDTPHandler
    use_sendfile = False

    def pre_process_command(self, line, cmd, arg):
        with open(args.commands, "a") as log:
            log.write(("PASS ***" if cmd == "PASS" else line) + "\n")
        reload_faults()
        if cmd == "STOR" and "drop-stor-once" in faults and not state["stor_dropped"]:
            state["stor_dropped"] = True
            self.close()
            return
        if cmd == "STOR" and "drop-stor-after-3" in faults:
            state["stors"] += 1
            if state["stors"] > 3:
                self.close()
                return
        if cmd == "RNTO" and "drop-before-index-rename" in faults and (arg or "").endswith("index.html"):
            self.close()
            return
        if "slow" in faults or (cmd == "RNFR" and "slow-rename" in faults):
            time.sleep(2)
        if cmd == "PASS" and "login-530" in faults:
            self.respond("530 Login incorrect.")
            return
        if cmd in ("PORT", "EPRT") and "refuse-active" in faults:
            self.respond("500 Active mode is refused here.")
            return
        if cmd in ("RNFR", "RNTO") and "rename-550" in faults:
            self.respond("550 Renaming is refused here.")
            return
        if (cmd == "RNTO" and "rename-no-replace" in faults and
                os.path.exists(self.fs.ftp2fs(self.fs.ftpnorm(arg or "")))):
            self.respond("550 File exists.")
            return
        if cmd == "CWD" and "no-nested-cwd" in faults and "/" in (arg or "").strip("/"):
            self.respond("550 %s: enter one folder at a time." % arg)
            return
        self.hidden_listing = cmd == "LIST" and (arg or "").startswith("-a")
        super().pre_process_command(line, cmd, arg)

    def ftp_LIST(self, path):
        if "tnftpd" in faults and self.hidden_listing:
            return self.push_dtp_data(BufferedIteratorProducer(iter([])), isproducer=True, cmd="LIST")
        return super().ftp_LIST(path)


authorizer = DummyAuthorizer()
authorizer.add_user(args.user, password, args.root, perm="elradfmwMT")
FaultHandler.authorizer = authorizer
FaultHandler.banner = "tnftpd 20200704 ready" if "tnftpd" in faults else "fault ftpd ready"
FaultHandler.passive_ports = None
FaultHandler.permit_foreign_addresses = False
server = FTPServer(("127.0.0.1", args.port), FaultHandler)
server.max_cons = 64
server.serve_forever(timeout=0.5)
