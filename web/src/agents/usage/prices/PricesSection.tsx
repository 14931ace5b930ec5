// The price table for runtimes that report no cost, and its editor (workspace owners).
import { useCallback, useEffect, useId, useState } from "react";
import { errorText } from "../../../lib/api";
import { useWorkspace } from "../../../lib/live";
import { Button } from "../../../ui";
import { useAction } from "../../useAction";
import { useUsageClient, type Price } from "../client";
import { PriceEditor } from "./PriceEditor";
import { emptyText, modelLabel, priceText, rowsOf, type PriceRow } from "./model";
import "./prices.css";

export interface PricesSectionProps {
  /** Runs in the range without a cost. */
  unpriced: number;
  onChanged: () => void;
}

type Loaded = { prices: Price[] } | { error: string } | null;

export function PricesSection({ unpriced, onChanged }: PricesSectionProps) {
  const ws = useWorkspace();
  const client = useUsageClient();
  const titleId = useId();
  const [loaded, setLoaded] = useState<Loaded>(null);
  const [rows, setRows] = useState<PriceRow[] | null>(null);
  const { busy, run } = useAction();
  const owner = ws.me?.role === "owner";

  const load = useCallback(() => {
    let live = true;
    setLoaded(null);
    client.prices().then(
      (prices) => live && setLoaded({ prices }),
      (error: unknown) => live && setLoaded({ error: errorText(error) }),
    );
    return () => {
      live = false;
    };
  }, [client]);

  useEffect(() => (owner ? load() : undefined), [owner, load]);

  if (!owner) return null;
  const prices = loaded && "prices" in loaded ? loaded.prices : null;

  const save = (body: Price[]) =>
    run(
      "save",
      () => client.savePrices(body),
      (saved) => {
        setLoaded({ prices: Array.isArray(saved) ? saved : body });
        setRows(null);
        onChanged();
        return "Prices saved. Reports use them for every run without a cost.";
      },
    );

  return (
    <section className="pm-prices" aria-labelledby={titleId}>
      <div className="pm-prices__head">
        <h3 className="pm-prices__title" id={titleId}>
          Prices
        </h3>
        {prices && !rows && (
          <Button variant="secondary" size="sm" onClick={() => setRows(rowsOf(prices))}>
            {prices.length ? "Change" : "Set prices"}
          </Button>
        )}
      </div>
      {loaded && "error" in loaded && (
        <p className="pm-prices__note" role="alert">
          {`Couldn't load prices: ${loaded.error} `}
          <Button variant="link" size="sm" onClick={load}>
            Try again
          </Button>
        </p>
      )}
      {rows ? (
        <PriceEditor
          rows={rows}
          onRows={setRows}
          saving={busy !== null}
          onSave={(body) => void save(body)}
          onCancel={() => setRows(null)}
        />
      ) : (
        prices &&
        (prices.length === 0 ? (
          <p className="pm-prices__note">{emptyText(unpriced)}</p>
        ) : (
          <PriceTable prices={prices} />
        ))
      )}
    </section>
  );
}

function PriceTable({ prices }: { prices: readonly Price[] }) {
  return (
    <table className="pm-prices__table">
      <thead>
        <tr>
          <th scope="col">Model</th>
          <th scope="col">Input</th>
          <th scope="col">Output</th>
          <th scope="col">Cached input</th>
          <th scope="col">Cache writes</th>
        </tr>
      </thead>
      <tbody>
        {prices.map((p) => (
          <tr key={p.model}>
            <th scope="row">{modelLabel(p.model)}</th>
            <td>{priceText(p.input)}</td>
            <td>{priceText(p.output)}</td>
            <td>{priceText(p.cacheRead)}</td>
            <td>{priceText(p.cacheWrite)}</td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}
