// The workers' bundled sources, put in by build.mjs.
declare const WORKER_SOURCE: string;
declare const BEACON_WORKER_SOURCE: string;
