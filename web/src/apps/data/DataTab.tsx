// The app page's "Data" tab: an environment and an entity, its records as a table, a board or a
// calendar, search, filters, grouping, saved views, "New" and the record panel.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { errorText } from "../../lib/api/errors";
import { defaultLocale } from "../../lib/dates";
import { useWorkspace } from "../../lib/live";
import { Button, ConfirmButton, Select, Tabs, TextInput, useToast } from "../../ui";
import { BoardView } from "./BoardView";
import { CalendarView } from "./CalendarView";
import { FilterForm } from "./FilterForm";
import {
  countText,
  dateFields,
  emptyText,
  entityNames,
  filterText,
  groupFields,
  initialEnv,
  labelOf,
  newRecordData,
  peopleEdit,
  pickEntity,
  schemaOf,
  SEARCH_QUIET_MS,
  selectFields,
  type ReadContext,
} from "./logic";
import type { AppsClient } from "../client";
import type { App } from "../types";
import type { DataFilter, DataOverview, DataRecord, DataView, Env, ViewKind } from "./model";
import { RecordPanel } from "./RecordPanel";
import { SaveViewDialog } from "./SaveViewDialog";
import { TableView } from "./TableView";
import { useRecordList } from "./useRecordList";
import { useRecordsChanged } from "./useRecordsChanged";
import "./data.css";
import { isolated } from "../../lib/bidi";

export interface DataTabProps {
  app: App;
  api: AppsClient;
  /** A record to open, from the frame's open-record message. */
  record?: { entity: string; id: string } | null;
}

/** The clock the values read, taken again whenever the records change. */
const clockFor = (_records: readonly DataRecord[]): Date => new Date();

export function DataTab({ app, api, record: toOpen }: DataTabProps) {
  const workspace = useWorkspace();
  const toast = useToast();
  const fail = useCallback(
    (error: unknown) => toast(errorText(error), { tone: "danger" }),
    [toast],
  );

  const [env, setEnv] = useState<Env>(() => initialEnv(app));
  const schema = schemaOf(app, env);
  const names = entityNames(schema);
  const [wanted, setWanted] = useState<string | null>(toOpen?.entity ?? null);
  const entityName = pickEntity(wanted, names);
  const entity = entityName ? (schema?.entities[entityName] ?? null) : null;

  const [kind, setKind] = useState<ViewKind>("table");
  const [filters, setFilters] = useState<DataFilter[]>([]);
  const [groupBy, setGroupBy] = useState<string | null>(null);
  const [dateChoice, setDateChoice] = useState<string | null>(null);
  const [viewId, setViewId] = useState<string | null>(null);
  const [searchText, setSearchText] = useState("");
  const [search, setSearch] = useState("");
  const [openId, setOpenId] = useState<string | null>(toOpen?.id ?? null);
  const [filtering, setFiltering] = useState(false);
  const [naming, setNaming] = useState<string | null>(null);
  const [overview, setOverview] = useState<DataOverview | null>(null);

  useEffect(() => {
    if (!toOpen) return;
    setWanted(toOpen.entity);
    setOpenId(toOpen.id);
  }, [toOpen]);

  useEffect(() => {
    const timer = setTimeout(() => setSearch(searchText.trim()), SEARCH_QUIET_MS);
    return () => clearTimeout(timer);
  }, [searchText]);

  const overviewAsked = useRef(0);
  const loadOverview = useCallback(() => {
    const ticket = ++overviewAsked.current;
    api.data(app.id).then((answer) => {
      if (ticket === overviewAsked.current) setOverview(answer);
    }, fail);
  }, [api, app.id, fail]);
  useEffect(loadOverview, [loadOverview]);

  const selects = selectFields(entity);
  const dates = dateFields(entity);
  const shownKind: ViewKind =
    (kind === "board" && selects.length === 0) || (kind === "calendar" && dates.length === 0)
      ? "table"
      : kind;
  const boardField = groupBy && selects.includes(groupBy) ? groupBy : (selects[0] ?? null);
  const tableGroup = groupBy && groupFields(entity).includes(groupBy) ? groupBy : null;
  const dateField = dateChoice && dates.includes(dateChoice) ? dateChoice : (dates[0] ?? null);

  const list = useRecordList(
    api,
    { appId: app.id, env, entity: entityName, kind: shownKind, filter: filters, search, dateField },
    fail,
  );

  useRecordsChanged(workspace, app.id, env, entityName, list.reload, loadOverview);

  const now = useMemo(() => clockFor(list.records), [list.records]);
  const ctx: ReadContext = useMemo(
    () => ({ member: (id: string) => workspace.member(id), now, locale: defaultLocale() }),
    [workspace, now],
  );
  const people = useMemo(
    () =>
      [...(workspace.people ?? []), ...(workspace.agents ?? [])].filter(
        (m) => !m.hidden && !m.removedAt,
      ),
    [workspace.people, workspace.agents],
  );
  const canEdit = peopleEdit(app, entity);

  const chooseEntity = (name: string) => {
    if (name === entityName) return;
    setWanted(name);
    setFilters([]);
    setGroupBy(null);
    setViewId(null);
    setOpenId(null);
  };

  /** A change of what a saved view keeps: the view no longer shows, so it is not chosen. */
  const changed = (change: () => void) => {
    change();
    setViewId(null);
  };

  const chooseView = (id: string) => {
    const view = overview?.views.find((v) => v.id === id);
    if (!view) {
      setViewId(null);
      return;
    }
    setViewId(id);
    setWanted(view.entity);
    setKind(view.kind);
    setFilters(view.config.filter ?? []);
    setGroupBy(view.config.groupBy ?? null);
    setDateChoice(view.config.dateField ?? null);
  };

  const chosenView = overview?.views.find((v) => v.id === viewId) ?? null;

  const saveView = async (name: string) => {
    if (!entityName) return;
    const groupBy = shownKind === "board" ? boardField : shownKind === "table" ? tableGroup : null;
    const view: DataView = {
      ...(chosenView && chosenView.name === name ? { id: chosenView.id } : {}),
      entity: entityName,
      name,
      kind: shownKind,
      config: {
        filter: filters,
        ...(groupBy ? { groupBy } : {}),
        ...(shownKind === "calendar" && dateField ? { dateField } : {}),
      },
    };
    try {
      const saved = await api.saveView(app.id, view);
      setOverview((o) =>
        o ? { ...o, views: [...o.views.filter((v) => v.id !== saved.id), saved] } : o,
      );
      setViewId(saved.id ?? null);
      setNaming(null);
      toast(isolated`Saved “${saved.name}”`);
    } catch (error) {
      fail(error);
    }
  };

  const deleteView = async () => {
    if (!chosenView?.id) return;
    try {
      await api.deleteView(app.id, chosenView.id);
      setOverview((o) => (o ? { ...o, views: o.views.filter((v) => v.id !== chosenView.id) } : o));
      setViewId(null);
    } catch (error) {
      fail(error);
    }
  };

  const addRecord = async () => {
    if (!entityName) return;
    try {
      const made = await api.addRecord(app.id, env, entityName, newRecordData(entity));
      list.reload();
      loadOverview();
      setOpenId(made.id);
    } catch (error) {
      fail(error);
    }
  };

  const move = async (record: DataRecord, value: string | null) => {
    if (!boardField) return;
    list.put(record.id, { ...record, data: { ...record.data, [boardField]: value } });
    try {
      const saved = await api.updateRecord(app.id, record.id, env, { [boardField]: value });
      list.put(record.id, saved);
    } catch (error) {
      fail(error);
      list.reload();
    }
  };

  const envSwitch = app.live ? (
    <Tabs
      aria-label="Environment"
      className="pm-data-env"
      value={env}
      onChange={(id) => {
        setEnv(id as Env);
        setOpenId(null);
      }}
      tabs={[
        { id: "live", label: "Live" },
        { id: "preview", label: "Preview" },
      ]}
    />
  ) : null;

  if (!entity || !entityName) {
    return (
      <div className="pm-data">
        {envSwitch}
        <div className="pm-data-none">
          <p>
            {env === "live" ? "The live release keeps no data." : "The draft keeps no data yet."}
          </p>
          {app.live && (
            <Button
              variant="secondary"
              size="sm"
              onClick={() => setEnv(env === "live" ? "preview" : "live")}
            >
              {env === "live" ? "Look at the preview" : "Look at the live data"}
            </Button>
          )}
        </div>
      </div>
    );
  }

  const counts = overview?.counts[env] ?? {};
  const narrowed = filters.length > 0 || search !== "";
  const views = overview?.views ?? [];
  const open = openId ? (list.records.find((r) => r.id === openId) ?? null) : null;

  return (
    <div className="pm-data" data-open={openId ? "" : undefined}>
      <div className="pm-data-bar">
        {envSwitch}
        <label className="pm-data-inline">
          <span>What</span>
          <Select
            aria-label="What"
            value={entityName}
            options={names.map((name) => ({
              value: name,
              label: `${labelOf(name, schema?.entities[name])} · ${counts[name] ?? 0}`,
            }))}
            onChange={(e) => chooseEntity(e.target.value)}
          />
        </label>
        <Tabs
          aria-label="View"
          value={shownKind}
          onChange={(id) => changed(() => setKind(id as ViewKind))}
          tabs={[
            { id: "table", label: "Table" },
            {
              id: "board",
              disabled: selects.length === 0,
              label: (
                <>
                  Board
                  {selects.length === 0 && (
                    <span className="pm-data-why"> · Needs a select field</span>
                  )}
                </>
              ),
            },
            {
              id: "calendar",
              disabled: dates.length === 0,
              label: (
                <>
                  Calendar
                  {dates.length === 0 && <span className="pm-data-why"> · Needs a date field</span>}
                </>
              ),
            },
          ]}
        />
        {canEdit && (
          <Button size="sm" variant="primary" icon="plus" onClick={() => void addRecord()}>
            New
          </Button>
        )}
      </div>
      <div className="pm-data-bar">
        <TextInput
          type="search"
          aria-label="Search records"
          placeholder="Search records"
          value={searchText}
          onChange={(e) => setSearchText(e.target.value)}
        />
        <Button
          size="sm"
          variant="secondary"
          icon="list-filter"
          aria-expanded={filtering}
          onClick={() => setFiltering(!filtering)}
        >
          Filter
        </Button>
        {shownKind === "table" && (
          <Select
            aria-label="Grouping"
            value={tableGroup ?? ""}
            options={[
              { value: "", label: "No grouping" },
              ...groupFields(entity).map((f) => ({
                value: f,
                label: `Group by ${labelOf(f, entity.fields[f])}`,
              })),
            ]}
            onChange={(e) => changed(() => setGroupBy(e.target.value || null))}
          />
        )}
        {shownKind === "board" && (
          <Select
            aria-label="Grouping"
            value={boardField ?? ""}
            options={selects.map((f) => ({
              value: f,
              label: `Group by ${labelOf(f, entity.fields[f]).toLowerCase()}`,
            }))}
            onChange={(e) => changed(() => setGroupBy(e.target.value))}
          />
        )}
        {views.length > 0 && (
          <Select
            aria-label="Saved views"
            value={viewId ?? ""}
            placeholder="Saved views"
            options={[
              { value: "", label: "All records" },
              ...views.map((v) => ({ value: v.id ?? "", label: v.name })),
            ]}
            onChange={(e) => chooseView(e.target.value)}
          />
        )}
        <Button size="sm" variant="ghost" onClick={() => setNaming(chosenView?.name ?? "")}>
          Save view
        </Button>
        {chosenView && (
          <ConfirmButton
            size="sm"
            variant="ghost"
            confirmLabel="Delete this view"
            onConfirm={() => void deleteView()}
          >
            Delete view
          </ConfirmButton>
        )}
        <span className="pm-data-count">{countText(list.total)}</span>
      </div>
      {filtering && (
        <FilterForm
          entity={entity}
          people={people}
          onClose={() => setFiltering(false)}
          onAdd={(filter) => {
            changed(() => setFilters([...filters, filter]));
            setFiltering(false);
          }}
        />
      )}
      {filters.length > 0 && (
        <ul className="pm-data-filters" aria-label="Filters">
          {filters.map((filter, i) => {
            const text = filterText(filter, entity, ctx);
            return (
              <li key={`${i}-${text}`} className="pm-chip">
                {text}
                <button
                  type="button"
                  className="pm-data-filters__remove"
                  aria-label={`Remove ${text}`}
                  onClick={() => changed(() => setFilters(filters.filter((_, at) => at !== i)))}
                >
                  ×
                </button>
              </li>
            );
          })}
        </ul>
      )}
      <div className="pm-data-body">
        <div className="pm-data-main">
          {list.records.length === 0 && !list.loading ? (
            <p className="pm-data-empty-state">{emptyText(narrowed)}</p>
          ) : shownKind === "board" && boardField ? (
            <BoardView
              records={list.records}
              entity={entity}
              groupBy={boardField}
              canEdit={canEdit}
              openId={openId}
              ctx={ctx}
              onOpen={setOpenId}
              onMove={(record, value) => void move(record, value)}
            />
          ) : shownKind === "calendar" && dateField ? (
            <CalendarView
              records={list.records}
              entity={entity}
              dateField={dateField}
              dateFields={dates}
              openId={openId}
              ctx={ctx}
              onDateField={(field) => changed(() => setDateChoice(field))}
              onOpen={setOpenId}
            />
          ) : (
            <>
              <TableView
                records={list.records}
                entity={entity}
                groupBy={tableGroup}
                openId={openId}
                ctx={ctx}
                onOpen={setOpenId}
              />
              {list.nextCursor && (
                <Button size="sm" variant="secondary" onClick={list.more}>
                  Show more
                </Button>
              )}
            </>
          )}
        </div>
        {openId && (
          <RecordPanel
            key={`${env}:${openId}`}
            api={api}
            appId={app.id}
            env={env}
            entityName={entityName}
            entity={entity}
            recordId={openId}
            listed={open}
            canEdit={canEdit}
            ctx={ctx}
            people={people}
            onClose={() => setOpenId(null)}
            onSaved={(saved) => list.put(saved.id, saved)}
            onDeleted={(id) => {
              list.put(id, null);
              setOpenId(null);
              loadOverview();
            }}
          />
        )}
      </div>
      {naming !== null && (
        <SaveViewDialog
          initial={naming}
          onCancel={() => setNaming(null)}
          onSave={(name) => void saveView(name)}
        />
      )}
    </div>
  );
}
