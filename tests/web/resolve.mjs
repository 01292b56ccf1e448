// ES modules do not look in NODE_PATH; this resolves bare imports (the DevTools driver) from the
// folder scripts/web-test installed it in.
import { pathToFileURL } from 'node:url';
import { createRequire } from 'node:module';

export async function resolve(specifier, context, next) {
  if (!/^[./]|^node:|^file:/.test(specifier) && process.env.NODE_PATH) {
    const require = createRequire(pathToFileURL(process.env.NODE_PATH + '/'));
    return next(pathToFileURL(require.resolve(specifier)).href, context);
  }
  return next(specifier, context);
}
