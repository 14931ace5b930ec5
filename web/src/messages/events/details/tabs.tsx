// The details panel's tabs: Summary, Checks (or Jobs) and Files, and the log they share.
import { Fragment, useEffect, useMemo, useRef, useState, type RefObject } from "react";
import { openLink } from "../../../desktop";
import { openSettings } from "../../../shell/bus";
import { Button, Icon } from "../../../ui";
import { ROW_ATTRIBUTE, useVirtualRows } from "../../../ui/virtual";
import { DiffBlock, FactsBlock, StepsBlock } from "../../blocks/contentBlocks";
import { Md, str } from "../../blocks/parts";
import {
  detailRows,
  fileNotes,
  filesSummary,
  initiallyOpen,
  itemsHeading,
  logLines,
  metaFileCount,
  reviewers,
  splitPath,
  stepState,
  summaryLines,
  type EventFile,
  type EventView,
  type Fact,
  type Kind,
  type MetaItem,
  type Service,
  type StepGroup,
  type TabId,
} from "./model";
import type { PullRead } from "./usePullDetails";

/** A web address opens through the system opener; anything else never reaches it. */
function open(url: string | null) {
  if (url && /^https?:\/\//i.test(url)) openLink(url);
}

export function SummaryTab({
  event,
  kind,
  facts,
  groups,
  files,
  fields,
  read,
  service,
  github,
  onTab,
}: {
  event: EventView;
  kind: Kind;
  facts: readonly Fact[];
  groups: readonly StepGroup[];
  files: readonly EventFile[];
  fields: readonly unknown[];
  read: PullRead;
  /** The service the description is read from, when it is. */
  service: Service | null;
  github: boolean;
  onTab(tab: TabId): void;
}) {
  const input = { event, kind, facts, groups, files };
  const { state, lines } = summaryLines(input);
  const { rows, remaining } = detailRows(input);
  const description = read.pull?.description || event.description || event.body;
  // Without facts blocks, the card's fields with values stand for them.
  const extra: Fact[] = remaining.length
    ? remaining
    : fields
        .map((f) => f as { title?: unknown; value?: unknown })
        .map((f) => ({ label: str(f.title), value: str(f.value) }))
        .filter((f) => f.label && f.value);
  const people = reviewers(facts);
  return (
    <div className="pm-evd__summary">
      {(state || lines.length > 0) && (
        <div className="pm-evd__state">
          {state && <strong>{state}</strong>}
          {lines.map((line) => (
            <span key={line}>{line}</span>
          ))}
        </div>
      )}
      {service && read.reading && (
        <p className="pm-evd__note">Reading the description from {service}…</p>
      )}
      {description ? (
        <Md text={description} className="pm-evd__description" />
      ) : (
        service &&
        read.failure && (
          <p className="pm-evd__note" role="alert">
            Couldn't read the description from {service}: {read.failure}
          </p>
        )
      )}
      {(rows.length > 0 || extra.length > 0) && (
        <section className="pm-evd__section">
          <h4>Details</h4>
          {rows.length > 0 && (
            <dl className="pm-blocks__facts">
              {rows.map((row) => (
                <div key={row.label} className="pm-blocks__fact">
                  <dt>{row.label}</dt>
                  <dd>
                    {"tab" in row && row.tab === "checks" ? (
                      <Button variant="link" size="sm" onClick={() => onTab("checks")}>
                        {row.text}
                      </Button>
                    ) : "tab" in row ? (
                      <>
                        {row.text && <span className="pm-evd__counts">{row.text} </span>}
                        {row.extra && (
                          <Button variant="link" size="sm" onClick={() => onTab("files")}>
                            {row.extra}
                          </Button>
                        )}
                      </>
                    ) : (
                      row.text
                    )}
                  </dd>
                </div>
              ))}
            </dl>
          )}
          {extra.length > 0 && <FactsBlock block={{ type: "facts", facts: extra }} id="facts" />}
        </section>
      )}
      {people.length > 0 && (
        <section className="pm-evd__section">
          <h4>Reviewers</h4>
          <ul className="pm-evd__people">
            {people.map((p) => (
              <li key={`${p.name}/${p.state}`} data-state={p.state}>
                <span>{p.name}</span>
                <span className="pm-evd__muted">{p.state}</span>
              </li>
            ))}
          </ul>
        </section>
      )}
      {event.items.length > 0 && (
        <section className="pm-evd__section">
          <h4>{itemsHeading(event)}</h4>
          <ul className="pm-evd__items">
            {event.items.map((item, i) => (
              <li key={i}>
                {item.url ? (
                  <button type="button" className="pm-evd__link" onClick={() => open(item.url)}>
                    {item.label}
                  </button>
                ) : (
                  <code>{item.label}</code>
                )}{" "}
                <span>{item.text}</span>
              </li>
            ))}
          </ul>
        </section>
      )}
      {groups.length === 0 && event.log && (
        <section className="pm-evd__section">
          <h4>Log</h4>
          <LogView log={event.log} />
        </section>
      )}
      {github && (
        <p className="pm-evd__note">
          GitHub logins show as people's names once they link their GitHub account.{" "}
          <Button variant="link" size="sm" onClick={() => openSettings({ tab: "profile" })}>
            Link yours
          </Button>
        </p>
      )}
    </div>
  );
}

export function ChecksTab({ groups, log }: { groups: readonly StepGroup[]; log: string }) {
  return (
    <div className="pm-evd__checks">
      {groups.map((g, i) => (
        <StepsBlock key={i} block={g.block} open={g.open} untitled="Checks" stateWord={stepState} />
      ))}
      {log && (
        <section className="pm-evd__section">
          <h4>Log</h4>
          <LogView log={log} />
        </section>
      )}
    </div>
  );
}

export function LogView({ log }: { log: string }) {
  return (
    // Code, as the diffs are: long lines scroll sideways rather than wrap.
    <pre className="pm-evd__log">
      {logLines(log).map((line) => (
        <div key={line.n} className="pm-evd__log-line" data-marked={line.marked ? "1" : undefined}>
          <span className="pm-evd__log-n" aria-hidden="true">
            {line.n}
          </span>
          <span>{line.text || " "}</span>
        </div>
      ))}
    </pre>
  );
}

const MARKS: Record<EventFile["status"], string> = {
  added: "A",
  modified: "M",
  removed: "D",
  renamed: "R",
};

/** Rows of the Files tab: each file, then each diff; only those near the view are mounted. */
type FilesRow = { file: EventFile; diff: boolean };

const FILE_ROW = 32;
const DIFF_HEAD = 34;
const DIFF_LINE = 20;

export function FilesTab({
  files,
  read,
  reads,
  service,
  named,
  url,
  scroller,
}: {
  files: readonly EventFile[];
  read: PullRead;
  /** The pull request's files are read from the service. */
  reads: boolean;
  service: Service;
  named: readonly MetaItem[];
  url: string | null;
  /** The panel's scrolling body. */
  scroller: RefObject<HTMLElement | null>;
}) {
  const [opened, setOpened] = useState(() => initiallyOpen(files));
  const [goTo, setGoTo] = useState<{ index: number } | null>(null);
  const list = useRef<HTMLDivElement>(null);
  // The files arrive after the first draw when they are read: their first diffs open then.
  const first = useRef(files);
  useEffect(() => {
    if (first.current === files) return;
    first.current = files;
    setOpened(initiallyOpen(files));
  }, [files]);
  const rows: FilesRow[] = useMemo(
    () => [
      ...files.map((file) => ({ file, diff: false })),
      ...files.filter((f) => f.patch).map((file) => ({ file, diff: true })),
    ],
    [files],
  );
  const virtual = useVirtualRows({
    count: rows.length,
    scroller,
    list,
    estimate: (i) => {
      const row = rows[i]!;
      if (!row.diff) return FILE_ROW;
      if (!opened.has(row.file.path)) return DIFF_HEAD;
      return DIFF_HEAD + 16 + (row.file.patch!.match(/\n/g)?.length ?? 0) * DIFF_LINE;
    },
    rowKey: (i) => `${rows[i]!.diff ? "d" : "f"}:${rows[i]!.file.path}`,
  });
  const { startOf } = virtual;
  useEffect(() => {
    const el = scroller.current;
    if (goTo && el) el.scrollTop = startOf(goTo.index);
  }, [goTo, scroller, startOf]);
  const notes = fileNotes({
    service,
    reading: reads && read.reading,
    failure: read.failure,
    pull: read.pull,
    files,
    named: metaFileCount(named),
    url,
  });
  const toggle = (path: string) =>
    setOpened((now) => {
      const next = new Set(now);
      if (!next.delete(path)) next.add(path);
      return next;
    });
  const draw = ({ file: f, diff }: FilesRow) => {
    if (diff) {
      const isOpen = opened.has(f.path);
      return (
        <section className="pm-evd__diff">
          <button
            type="button"
            className="pm-evd__diff-head"
            aria-expanded={isOpen}
            onClick={() => toggle(f.path)}
          >
            <Icon name={isOpen ? "chevron-down" : "chevron-right"} size={14} />
            <span className="pm-evd__path">{f.path}</span>
          </button>
          {/* A closed diff isn't drawn at all: long pull requests stay quick. */}
          {isOpen && <DiffBlock block={{ type: "diff", diff: f.patch }} id={f.path} numbered />}
        </section>
      );
    }
    const { folder, name } = splitPath(f.path);
    const action = f.patch ? "Go to its changes" : `Open on ${service}`;
    return (
      <button
        type="button"
        className="pm-evd__file"
        data-status={f.status}
        title={action}
        aria-label={`${f.path}: ${action}`}
        disabled={!f.patch && !f.url}
        onClick={() => {
          if (!f.patch) return open(f.url);
          setOpened((now) => new Set(now).add(f.path));
          setGoTo({ index: rows.findIndex((r) => r.diff && r.file === f) });
        }}
      >
        <span className="pm-evd__mark" title={f.status}>
          {MARKS[f.status]}
        </span>
        <span className="pm-evd__path">
          {folder && <span className="pm-evd__folder">{folder}</span>}
          <span className="pm-evd__filename">{name}</span>
        </span>
        <span className="pm-evd__lines">
          <span data-kind="add">+{f.additions}</span> <span data-kind="del">−{f.deletions}</span>
        </span>
        {!f.patch && f.url && <Icon name="external-link" size={12} />}
      </button>
    );
  };
  return (
    <div className="pm-evd__files">
      {notes.notes.map((note) => (
        <p key={note} className="pm-evd__note">
          {note}
        </p>
      ))}
      {notes.empty && (
        <div className="pm-evd__nofiles">
          <strong>{notes.empty.heading}</strong>
          <p>{notes.empty.text}</p>
          {notes.empty.link && (
            <Button variant="link" size="sm" onClick={() => open(notes.empty!.link!.url)}>
              {notes.empty.link.label}
            </Button>
          )}
        </div>
      )}
      {files.length > 0 && <p className="pm-evd__files-sum">{filesSummary(files)}</p>}
      <div ref={list} className="pm-evd__rows">
        {virtual.rows.map((row) => (
          <Fragment key={row.key}>
            {row.gap > 0 && <div style={{ height: row.gap }} aria-hidden="true" />}
            <div
              ref={virtual.measure}
              {...{ [ROW_ATTRIBUTE]: row.index }}
              className="pm-evd__row"
              data-diff={
                rows[row.index]!.diff ? (rows[row.index - 1]?.diff ? "1" : "first") : undefined
              }
            >
              {draw(rows[row.index]!)}
            </div>
          </Fragment>
        ))}
        {virtual.after > 0 && <div style={{ height: virtual.after }} aria-hidden="true" />}
      </div>
    </div>
  );
}
