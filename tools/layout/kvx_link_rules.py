"""Reads the link table (cmake/kvxLinkRules.txt) shared by the build and the
layout checks.

    rules = LinkRules.read("cmake/kvxLinkRules.txt")
    rules.library_of("src/base/common/core/kvxObject.h")  # "kvxCommon"
    rules.may_use("kvxFilters", "kvxCommon")              # True
"""

import re


class Row:
    def __init__(self, name, folder, state, links):
        self.name = name
        self.folder = folder  # None: no folder of its own
        self.state = state  # the owner of a stand-in with process-wide state
        self.links = links


class LinkRules:
    def __init__(self, rows):
        self.rows = {row.name: row for row in rows}
        # Longest folder first, so that a library inside another's folder
        # (the pipeline inside the filters) owns its own files.
        self._by_folder = sorted(
            (row for row in rows if row.folder), key=lambda r: len(r.folder), reverse=True
        )

    @staticmethod
    def read(path):
        rows = []
        with open(path, encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                line = re.sub(r"#.*", "", line).strip()
                if not line:
                    continue
                fields = line.split()
                if len(fields) < 4:
                    raise ValueError(f"{path}:{number}: a row needs library, folder, state and links")
                name, folder, state = fields[:3]
                links = [link for link in fields[3:] if link != "-"]
                rows.append(
                    Row(
                        name,
                        None if folder == "-" else folder.rstrip("/"),
                        None if state == "-" else state,
                        links,
                    )
                )
        return LinkRules(rows)

    def library_of(self, relpath):
        """The row name of the library that owns the file (a path relative to
        the tree's root, with '/'), or None."""
        for row in self._by_folder:
            if relpath == row.folder or relpath.startswith(row.folder + "/"):
                return row.name
        return None

    def is_free_standin(self, name):
        row = self.rows[name]
        return row.state is None and row.folder is not None and row.folder.startswith("platform/")

    def may_use(self, user, used):
        """True when code of `user` may use (include, link) `used`."""
        if user == used or self.is_free_standin(used):
            return True
        row = self.rows[user]
        owner = self.rows[used].state
        if owner:
            # Reached through the one library that holds it.
            return owner == user or owner in row.links
        return used in row.links
