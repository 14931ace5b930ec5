// The Discussion, Versions and Public links tabs, in the detail panel and beside the viewer.
import { useState } from "react";
import { Tabs } from "../../ui";
import type { FileRecord } from "../../messages";
import { DiscussionTab } from "./DiscussionTab";
import { LinksTab } from "./LinksTab";
import { VersionsTab } from "./VersionsTab";
import "./detail.css";

export type FileTab = "discussion" | "versions" | "links";

export interface FileTabsProps {
  file: FileRecord;
  initial?: FileTab;
  /** The clock; tests pass a fixed one. */
  now?: () => Date;
}

const count = (value: unknown) => (typeof value === "number" && value > 0 ? value : 0);

export function FileTabs({ file, initial = "discussion", now }: FileTabsProps) {
  const [tab, setTab] = useState<FileTab>(initial);
  const comments = count(file.comments);
  const version = count(file.version);
  const links = count(file.publicLinks);
  const tabs = [
    {
      id: "discussion",
      label: (
        <>
          Discussion
          {comments > 0 && " "}
          {comments > 0 && <span className="pm-file-tabs__count">{comments}</span>}
        </>
      ),
    },
    {
      id: "versions",
      label: (
        <>
          Versions
          {version > 1 && " "}
          {version > 1 && <span className="pm-file-tabs__count">{version}</span>}
        </>
      ),
    },
    {
      id: "links",
      label: (
        <>
          Public links
          {links > 0 && <span className="pm-file-tabs__dot" aria-label="(shared)" />}
        </>
      ),
    },
  ];
  // Each tab keeps to its own file: another file starts it afresh.
  const key = String(file.id ?? "");
  return (
    <div className="pm-file-tabs">
      <Tabs
        tabs={tabs}
        value={tab}
        onChange={(id) => setTab(id as FileTab)}
        aria-label="About this file"
        className="pm-file-tabs__bar"
      />
      <div className="pm-file-tabs__body" role="tabpanel">
        {tab === "discussion" && <DiscussionTab key={key} file={file} now={now} />}
        {tab === "versions" && <VersionsTab key={key} file={file} now={now} />}
        {tab === "links" && <LinksTab key={key} file={file} now={now} />}
      </div>
    </div>
  );
}
